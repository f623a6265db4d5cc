/*
 * Builds a new sheet for a modal by switching on its kind: the new-space sheet, the command
 * palette, or the add-block sheet, which also takes the modal's block kind and idea id. Every
 * sheet is named "sheet" and parented to `parent`.
 */
#include "Tarnu/Shell/ModalSheets.h"

#include "Tarnu/AddBlock/AddBlockSheet.h"
#include "Tarnu/Palette/CommandPalette.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"

namespace tarnu {

QWidget *makeSheet(const Modal &modal, const Objects &objects, QWidget *parent)
{
    QWidget *sheet = nullptr;
    switch (modal.kind()) {
    case Modal::Kind::newSpace:
        sheet = new NewSpaceSheet(objects, parent);
        break;
    case Modal::Kind::palette:
        sheet = new CommandPalette(objects, parent);
        break;
    case Modal::Kind::addBlock:
        sheet = new AddBlockSheet(modal.blockKind(), modal.ideaId(), objects, parent);
        break;
    }
    sheet->setObjectName(QStringLiteral("sheet"));
    return sheet;
}

} // namespace tarnu
