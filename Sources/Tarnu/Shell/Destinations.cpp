#include "Tarnu/Shell/Destinations.h"

#include "Tarnu/Shell/Placeholder.h"

namespace tarnu {

QWidget *makeDestinationView(const Destination &destination, const Objects &objects, QWidget *parent)
{
    // Stand-ins until the hub pages and the space screen land.
    QWidget *view = nullptr;
    switch (destination.kind()) {
    case Destination::Kind::today:
        view = new Placeholder(QStringLiteral("t.shell.today"), objects.prefs, parent);
        break;
    case Destination::Kind::inbox:
        view = new Placeholder(QStringLiteral("t.shell.inbox"), objects.prefs, parent);
        break;
    case Destination::Kind::actions:
        view = new Placeholder(QStringLiteral("t.shell.myActions"), objects.prefs, parent);
        break;
    case Destination::Kind::search:
        view = new Placeholder(QStringLiteral("t.shell.search"), objects.prefs, parent);
        break;
    case Destination::Kind::space:
        view = new Placeholder(QStringLiteral("t.shell.spaces"), objects.prefs, parent);
        view->setProperty("spaceId", destination.spaceId());
        break;
    }
    view->setObjectName(QStringLiteral("destination"));
    return view;
}

} // namespace tarnu
