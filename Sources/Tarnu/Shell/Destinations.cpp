#include "Tarnu/Shell/Destinations.h"

#include "Tarnu/Hub.h"
#include "Tarnu/Objects.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Session.h"
#include "Tarnu/Shell/Placeholder.h"
#include "Tarnu/Today/TodayView.h"

namespace tarnu {

QWidget *makeDestinationView(const Destination &destination, QWidget *parent)
{
    // The application's objects, until the factory is handed them.
    const Objects objects {
        Session::shared(), Router::shared(), Prefs::shared(), Hub::shared(), Toasts::shared()};
    // Stand-ins until the other hub pages and the space screen land.
    QWidget *view = nullptr;
    switch (destination.kind()) {
    case Destination::Kind::today:
        view = new TodayView(objects, parent);
        break;
    case Destination::Kind::inbox:
        view = new Placeholder(QStringLiteral("t.shell.inbox"), std::nullopt, parent);
        break;
    case Destination::Kind::actions:
        view = new Placeholder(QStringLiteral("t.shell.myActions"), std::nullopt, parent);
        break;
    case Destination::Kind::search:
        view = new Placeholder(QStringLiteral("t.shell.search"), std::nullopt, parent);
        break;
    case Destination::Kind::space:
        view = new Placeholder(QStringLiteral("t.shell.spaces"), std::nullopt, parent);
        view->setProperty("spaceId", destination.spaceId());
        break;
    }
    view->setObjectName(QStringLiteral("destination"));
    return view;
}

} // namespace tarnu
