#include "Tarnu/Shell/ModalSheets.h"

#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Hub.h"
#include "Tarnu/Objects.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Palette/CommandPalette.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Session.h"
#include "Tarnu/Sheets/NewSpaceSheet.h"
#include "Tarnu/Shell/Placeholder.h"

namespace tarnu {

namespace {

// Stands in for a sheet that lands later: its dialog frame at the sheet's width.
QWidget *placeholderSheet(const QString &titleKey, const QString &symbol, qreal width, QWidget *parent)
{
    auto *body = new Placeholder(titleKey);
    body->setMinimumHeight(160);
    auto *dialog = new Dialog(Prefs::shared()->copy()[titleKey], symbol, width, body, nullptr, parent);
    return dialog;
}

} // namespace

QWidget *makeSheet(const Modal &modal, QWidget *parent)
{
    QWidget *sheet = nullptr;
    switch (modal.kind()) {
    case Modal::Kind::newSpace:
        // The application's objects, until the factory is handed them.
        sheet = new NewSpaceSheet(
            Objects {Session::shared(), Router::shared(), Prefs::shared(), Hub::shared(), Toasts::shared()},
            parent);
        break;
    case Modal::Kind::palette:
        sheet = new CommandPalette(parent);
        break;
    case Modal::Kind::addBlock:
        sheet = placeholderSheet(QStringLiteral("ui.inserter.title"), QStringLiteral("plus"), 460, parent);
        sheet->setProperty("ideaId", modal.ideaId());
        sheet->setProperty("blockKind", rawValue(modal.blockKind()));
        break;
    }
    sheet->setObjectName(QStringLiteral("sheet"));
    return sheet;
}

} // namespace tarnu
