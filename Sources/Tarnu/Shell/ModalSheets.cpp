#include "Tarnu/Shell/ModalSheets.h"

#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Palette/CommandPalette.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"
#include "Tarnu/Shell/Placeholder.h"

namespace tarnu {

namespace {

// Stands in for a sheet that lands later: its dialog frame at the sheet's width.
QWidget *placeholderSheet(
    const QString &titleKey, const QString &symbol, qreal width, const Objects &objects, QWidget *parent)
{
    auto *body = new Placeholder(titleKey, objects.prefs);
    body->setMinimumHeight(160);
    auto *dialog = new Dialog(
        objects.prefs->copy()[titleKey], symbol, width, body, nullptr, parent, objects.router, objects.prefs);
    return dialog;
}

} // namespace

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
        sheet = placeholderSheet(
            QStringLiteral("ui.inserter.title"), QStringLiteral("plus"), 460, objects, parent);
        sheet->setProperty("ideaId", modal.ideaId());
        sheet->setProperty("blockKind", rawValue(modal.blockKind()));
        break;
    }
    sheet->setObjectName(QStringLiteral("sheet"));
    return sheet;
}

} // namespace tarnu
