/*
 * Builds a fresh view for each call, choosing the class from the destination's kind and giving it
 * the shared objects and the parent.
 */
#include "Tarnu/Shell/Destinations.h"

#include "Tarnu/Lists/ActionsView.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Lists/SearchView.h"
#include "Tarnu/Space/SpaceView.h"
#include "Tarnu/Today/TodayView.h"

namespace tarnu {

QWidget *makeDestinationView(const Destination &destination, const Objects &objects, QWidget *parent)
{
    QWidget *view = nullptr;
    switch (destination.kind()) {
    case Destination::Kind::today:
        view = new TodayView(objects, parent);
        break;
    case Destination::Kind::inbox:
        view = new InboxView(objects, parent);
        break;
    case Destination::Kind::actions:
        view = new ActionsView(objects, parent);
        break;
    case Destination::Kind::search:
        view = new SearchView(objects, parent);
        break;
    case Destination::Kind::space:
        // Only the space screen needs the destination's space id; the four pages are made from the
        // objects alone.
        view = new SpaceView(destination.spaceId(), objects, parent);
        break;
    }
    // Every kind gets the same object name, so the content view answers to "destination" whatever
    // it shows.
    view->setObjectName(QStringLiteral("destination"));
    return view;
}

} // namespace tarnu
