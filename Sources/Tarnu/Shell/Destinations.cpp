#include "Tarnu/Shell/Destinations.h"

#include "Tarnu/Lists/ActionsView.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Lists/SearchView.h"
#include "Tarnu/Shell/Placeholder.h"

namespace tarnu {

QWidget *makeDestinationView(const Destination &destination, const Objects &objects, QWidget *parent)
{
    // Stand-ins until the today page and the space screen land.
    QWidget *view = nullptr;
    switch (destination.kind()) {
    case Destination::Kind::today:
        view = new Placeholder(QStringLiteral("t.shell.today"), objects.prefs, parent);
        break;
    case Destination::Kind::inbox:
        view = new InboxView(objects, parent);
        break;
    case Destination::Kind::actions:
        view = new ActionsView(objects, parent);
        break;
    case Destination::Kind::search:
        view = new SearchView(objects, nullptr, parent);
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
