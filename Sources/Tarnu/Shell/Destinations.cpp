#include "Tarnu/Shell/Destinations.h"

#include "Tarnu/Shell/Placeholder.h"
#include "Tarnu/Space/SpaceView.h"
#include "Tarnu/Today/TodayView.h"

namespace tarnu {

QWidget *makeDestinationView(const Destination &destination, const Objects &objects, QWidget *parent)
{
    // Stand-ins until the inbox, my-actions and search pages land.
    QWidget *view = nullptr;
    switch (destination.kind()) {
    case Destination::Kind::today:
        view = new TodayView(objects, parent);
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
        view = new SpaceView(destination.spaceId(), objects, parent);
        break;
    }
    view->setObjectName(QStringLiteral("destination"));
    return view;
}

} // namespace tarnu
