#include "Tarnu/Shell/SidebarSlot.h"

#include "Tarnu/Hub.h"
#include "Tarnu/Shell/Placeholder.h"

#include <QSettings>

namespace tarnu {

namespace {

bool sectionOpen(const QSettings &settings, const char *key)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Settings files store Booleans as text.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"false")
            return false;
    }
    return true;
}

} // namespace

QWidget *makeSidebar(QWidget *parent)
{
    // Stands in for the sidebar until it lands.
    return new Placeholder(QStringLiteral("t.shell.spaces"), &Palette::surface, parent);
}

QList<Destination> sidebarOrder(const Hub &hub)
{
    const QSettings settings;
    const bool pinnedOpen = sectionOpen(settings, "tarnu.sidebar.pinnedOpen");
    const bool spacesOpen = sectionOpen(settings, "tarnu.sidebar.spacesOpen");
    QList<Destination> order{Destination::today(), Destination::inbox(), Destination::actions()};
    const QList<JSON> &cards = hub.cards();
    const auto pinned = [](const JSON &card) { return card.isObject() && !card["pinnedAt"].isNull(); };
    if (pinnedOpen)
        for (const JSON &card : cards)
            if (pinned(card))
                order << Destination::space(card.id());
    if (spacesOpen)
        for (const JSON &card : cards)
            if (!pinned(card))
                order << Destination::space(card.id());
    return order;
}

} // namespace tarnu
