/*
 * Builds the command palette's entries from shell actions, the user's space cards and server
 * search results, each filtered by a query already trimmed and folded with the Matching helpers.
 * With an empty query the palette lists capped actions followed by spaces; with a query it lists
 * spaces, then search results, then matching actions. Each entry's run closure holds the router,
 * space commands or preferences through QPointer, so it does nothing if that object is gone by the
 * time it runs. Group and entry titles come from the current copy, so the lists follow the locale.
 */
#include "Tarnu/Palette/Entries.h"

#include "Tarnu/Commands/OpenSettings.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/HubPages.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Palette/Matching.h"
#include "TarnuCore/Records/SearchResult.h"
#include "TarnuCore/Records/SpaceCard.h"

#include <QPointer>

#include <algorithm>

namespace tarnu::palette {

namespace {

// Fills only the fields an action needs, leaving the rest at the entry's defaults.
PaletteEntry action(const QString &group, const QString &id, const QString &title, const QString &symbol,
    std::optional<QString> shortcut, std::function<void()> run)
{
    PaletteEntry entry;
    entry.id = id;
    entry.group = group;
    entry.title = title;
    entry.symbol = symbol;
    entry.shortcut = std::move(shortcut);
    entry.run = std::move(run);
    return entry;
}

} // namespace

QList<PaletteEntry> actions(const QString &foldedQuery, const Sources &sources)
{
    const Copy copy = sources.prefs->copy();
    const QString group = copy[u"t.commandPalette.groupActions"];
    // The list may outlive the objects its entries act on: each entry holds them weakly.
    const QPointer<Router> router(sources.router.get());
    const QPointer<SpaceCommands> spaceCommands(sources.spaceCommands.get());
    const QPointer<Prefs> prefs(sources.prefs.get());

    QList<PaletteEntry> all;
    const auto current = sources.router->current();
    // New idea is offered only while a space is open that the user can edit.
    if (current && current->canEdit) {
        all.append(action(group, "a.newIdea", copy[u"t.space.newIdea"], "plus.rectangle",
            QStringLiteral("⇧⌘N"), [spaceCommands] {
                if (spaceCommands)
                    spaceCommands->send(SpaceCommand::newIdea);
            }));
    }
    all.append(action(group, "a.newSpace", copy[u"t.shell.newSpace"], "plus.square.on.square",
        QStringLiteral("⌘N"), [router] {
            if (router)
                router->setModal(Modal::newSpace());
        }));
    // One closure per hub page, each capturing its destination by value.
    const auto goTo = [router](Destination destination) {
        return [router, destination] {
            if (router)
                router->go(destination);
        };
    };
    for (const HubPage &page : hubPages())
        all.append(action(
            group, page.paletteId, copy[page.titleKey], page.symbol, page.shortcut, goTo(page.destination)));
    all.append(action(group, "a.settings", copy[u"t.shell.settings"], "gearshape", QStringLiteral("⌘,"),
        [] { openSettings(); }));
    // The main window animates the sidebar whenever its visibility changes.
    all.append(action(group, "a.sidebar", copy[u"t.commandPalette.toggleSidebar"], "sidebar.leading",
        QStringLiteral("⌃⌘S"), [router] {
            if (router)
                router->setSidebarVisible(!router->sidebarVisible());
        }));
    // Decided when the list is built: a "system" theme that shows dark offers light and stores it.
    const bool dark = sources.dark;
    all.append(action(group, "a.theme",
        dark ? copy[u"t.commandPalette.switchToLight"] : copy[u"t.commandPalette.switchToDark"],
        dark ? "sun.max" : "moon", std::nullopt, [prefs, dark] {
            if (prefs)
                prefs->setTheme(dark ? QStringLiteral("light") : QStringLiteral("dark"));
        }));
    all.append(
        action(group, "a.language", copy[u"t.commandPalette.switchLanguage"], "globe", std::nullopt, [prefs] {
            if (prefs)
                prefs->setLocale(prefs->locale() == u"ar" ? QStringLiteral("en") : QStringLiteral("ar"));
        }));

    if (foldedQuery.isEmpty()) {
        // Without a query the actions are cut to kActionCap, dropping from the end of the order
        // above, so the language action goes first.
        if (all.size() > kActionCap)
            all.resize(kActionCap);
        return all;
    }
    QList<PaletteEntry> kept;
    // With a query the actions are not capped; only titles are matched, and moving out of all is
    // harmless because all is discarded.
    for (PaletteEntry &entry : all) {
        if (matches(entry.title, foldedQuery))
            kept.append(std::move(entry));
    }
    return kept;
}

QList<PaletteEntry> spaces(const QString &foldedQuery, const Sources &sources)
{
    const QString group = sources.prefs->copy()[u"t.commandPalette.groupSpaces"];
    const QPointer<Router> router(sources.router.get());
    // Cards are taken in the order the hub gives them, and the loop stops once the cap for this
    // query is reached.
    const int cap = foldedQuery.isEmpty() ? kSpacesWithoutQuery : kSpacesWithQuery;

    QList<PaletteEntry> kept;
    for (const JSON &card : sources.cards) {
        if (kept.size() >= cap)
            break;
        const QString topic = SpaceCard::topic(card);
        if (!matches(topic, foldedQuery))
            continue;
        const QString id = SpaceCard::id(card);
        PaletteEntry entry;
        // The s. prefix keeps space ids apart from result ids, which start r.
        entry.id = QStringLiteral("s.") + id;
        entry.group = group;
        entry.title = topic;
        entry.userTitle = true;
        entry.glyph = topic;
        entry.run = [router, id] {
            if (!router)
                return;
            // Clears any idea focus left from a search result before going to the space.
            router->setFocusIdea(std::nullopt);
            router->go(Destination::space(id));
        };
        kept.append(std::move(entry));
    }
    return kept;
}

QList<PaletteEntry> results(const QString &foldedQuery, const Sources &sources)
{
    // Below kMinSearchLength characters, or before the search has a value, no results appear.
    if (characterCount(foldedQuery) < kMinSearchLength || !sources.results)
        return {};
    const QList<SearchResult> list = SearchResult::readPage(*sources.results);
    if (list.isEmpty())
        return {};

    const Copy copy = sources.prefs->copy();
    const QString ideaGroup = copy[u"t.commandPalette.groupIdeas"];
    const QString blockGroup = copy[u"t.commandPalette.groupBlocks"];
    const QString separator = sources.prefs->locale() == u"ar" ? QStringLiteral("، ") : QStringLiteral(", ");
    const QPointer<Router> router(sources.router.get());

    QList<PaletteEntry> found;
    qsizetype position = 0;
    for (const SearchResult &result : list) {
        // Positions count every element, the skipped ones too, so ids stay unique.
        const qsizetype i = position++;
        // Space results are skipped; spaces are listed from the hub's cards instead.
        if (result.isSpace())
            continue;
        const bool idea = result.isIdea();

        PaletteEntry entry;
        // For example, the element at position 2 gets r.2. followed by its target, or just r.2.
        // when it has none.
        entry.id = QStringLiteral("r.") + QString::number(i) + QLatin1Char('.')
            + result.target().value_or(QString());
        entry.group = idea ? ideaGroup : blockGroup;
        entry.title = result.snippet.value_or(QString());
        entry.userTitle = true;

        QStringList parts;
        // Space and idea titles are isolated as user text before joining, so mixed-direction
        // titles keep their own order; the separator is the Arabic comma in ar.
        if (result.spaceTopic && !result.spaceTopic->isEmpty())
            parts.append(UserTexts::isolate(*result.spaceTopic));
        if (!idea && result.ideaTitle && !result.ideaTitle->isEmpty())
            parts.append(UserTexts::isolate(*result.ideaTitle));
        entry.detail = parts.join(separator);
        entry.symbol = idea ? QStringLiteral("rectangle.on.rectangle") : QStringLiteral("text.bubble");

        const std::optional<QString> ideaId = result.ideaId;
        const std::optional<QString> spaceId = result.spaceId;
        // An idea result drops its block id, so the router focuses the idea itself.
        const std::optional<QString> blockId = idea ? std::nullopt : result.blockId;
        entry.run = [router, ideaId, spaceId, blockId] {
            // A result that names no space has nowhere to go: opening a space screen for the
            // empty id would show a broken screen, so nothing happens.
            if (!router || !spaceId || spaceId->isEmpty())
                return;
            router->setFocusIdea(ideaId, blockId);
            router->go(Destination::space(*spaceId));
        };
        found.append(std::move(entry));
    }
    // Ideas lead, blocks follow, each in the order the server sent them.
    std::stable_partition(found.begin(), found.end(),
        [&ideaGroup](const PaletteEntry &entry) { return entry.group == ideaGroup; });
    return found;
}

QList<PaletteEntry> entries(const QString &query, const Sources &sources)
{
    const QString lq = folded(trimmed(query));
    if (lq.isEmpty())
        return actions(lq, sources) + spaces(lq, sources);
    // With a query, spaces lead, then search results, then the matching actions.
    return spaces(lq, sources) + results(lq, sources) + actions(lq, sources);
}

} // namespace tarnu::palette
