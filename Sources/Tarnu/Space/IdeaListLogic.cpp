/*
 * Holds the idea list's arithmetic as free functions over plain values. query normalises the
 * filter text, and visibleSlots keeps the matching ideas with both their visible and full-list
 * places. visibleIds turns those slots into the id list that offset looks the dragged row up in.
 * target and offsetOf turn a drag distance into a drop position and per-row shifts, and keyTarget
 * maps paging keys to a row. menu builds the right-click items, whose actions call back into the
 * caller's MenuActions.
 */
#include "Tarnu/Space/IdeaListLogic.h"

#include "Tarnu/Space/IdeaStatus.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Room.h"

#include <algorithm>
#include <cmath>

namespace tarnu::IdeaListLogic {

QString query(const QString &filter)
{
    // Only spaces and tabs are trimmed, so a filter of "  Tea\t" matches as "tea".
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = filter.size();
    while (start < end && blank(filter.at(start)))
        ++start;
    while (end > start && blank(filter.at(end - 1)))
        --end;
    return filter.mid(start, end - start).toLower();
}

QList<Slot> visibleSlots(const QList<JSON> &ideas, const QString &query)
{
    QList<Slot> out;
    out.reserve(ideas.size());
    for (int i = 0; i < ideas.size(); ++i) {
        const JSON &idea = ideas.at(i);
        if (!query.isEmpty()) {
            // An idea without a title is matched as an empty title, so any non-empty query drops
            // it.
            const QString title = Idea::title(idea).value_or(QString());
            if (!title.toLower().contains(query))
                continue;
        }
        // The position is the number kept so far, so positions run 0, 1, 2 … without gaps. The
        // index keeps the idea's place in the full list.
        out.append(Slot {int(out.size()), i, idea});
    }
    return out;
}

QStringList visibleIds(const QList<Slot> &kept)
{
    QStringList ids;
    ids.reserve(kept.size());
    for (const Slot &slot : kept)
        ids.append(Idea::id(slot.idea));
    return ids;
}

bool dragAllowed(const JSON &room, const QString &query)
{
    return Room::canEdit(room) && query.isEmpty();
}

std::optional<int> keyTarget(int key, int from, int count, int page)
{
    if (count <= 0)
        return std::nullopt;
    // A page of zero or fewer rows still moves one row.
    const int step = std::max(1, page);
    int to = 0;
    switch (key) {
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = count - 1;
        break;
    case Qt::Key_PageUp:
        // With no row selected (from −1), Page Up and Page Down both go to the first row.
        to = from < 0 ? 0 : from - step;
        break;
    case Qt::Key_PageDown:
        to = from < 0 ? 0 : from + step;
        break;
    default:
        return std::nullopt;
    }
    // Paging past either end lands on that end: from row 2 with a page of 5 among 4 rows, Page
    // Down gives 7, which is clamped to 3.
    return std::clamp(to, 0, count - 1);
}

std::optional<QString> shownSelection(const std::optional<QString> &selected, const QList<JSON> &ideas)
{
    if (selected)
        return selected;
    if (!ideas.isEmpty())
        return Idea::id(ideas.first());
    return std::nullopt;
}

int target(int from, int count, double dragY)
{
    // std::round takes halves away from zero.
    const double steps = std::round(dragY / kPitch);
    // Dragging 50 points from row 1 is 50 / 31 ≈ 1.61 steps, rounded to 2, so the drop is row 3
    // when the list is long enough. A drag of 15.5 points is exactly half a pitch and rounds to
    // one step. With count 0 the upper bound is 0, so the result is 0.
    const double to = std::clamp(double(from) + steps, 0.0, double(std::max(0, count - 1)));
    return int(to);
}

double offset(const QString &id, int position, const QStringList &visible,
    const std::optional<QString> &dragging, double dragY)
{
    if (!dragging)
        return 0;
    const qsizetype from = visible.indexOf(*dragging);
    if (from < 0)
        return 0;
    if (id == *dragging)
        return dragY;
    return offsetOf(position, int(from), int(visible.size()), dragY);
}

double offsetOf(int position, int from, int count, double dragY)
{
    const int to = target(from, count, dragY);
    // Dragging down from row 1 to row 3 moves rows 2 and 3 up one pitch into the gap the dragged
    // row left. Rows outside that span stay put.
    if (from < position && position <= to)
        return -kPitch;
    // Dragging up from row 3 to row 1 moves rows 1 and 2 down one pitch. When to equals from,
    // neither range holds and nothing moves.
    if (to <= position && position < from)
        return kPitch;
    return 0;
}

QString ideaLink(const JSON &room, const QString &ideaId)
{
    return QStringLiteral("spaces/") + Room::id(room) + QStringLiteral("/ideas/") + ideaId;
}

MenuItems menu(
    const JSON &room, const JSON &idea, int index, int count, const Copy &copy, const MenuActions &actions)
{
    MenuItems items;
    const bool edit = Room::canEdit(room);
    if (edit) {
        items << MenuItem::header(copy[u"mac.status"]);
        const QString current = Idea::status(idea);
        for (const QString &status : IdeaStatus::all()) {
            items << MenuItem(copy[IdeaStatus::nameKey(status)],
                [run = actions.setStatus, status] {
                    if (run)
                        run(status);
                },
                {.checked = status == current});
        }
        items << MenuItem::divider();
        items << MenuItem(copy[u"mac.moveUp"],
            [run = actions.moveTo, index] {
                if (run)
                    run(index - 1);
            },
            {.symbol = QStringLiteral("arrow.up"), .shortcut = QStringLiteral("⌥⌘↑"), .enabled = index > 0});
        items << MenuItem(copy[u"mac.moveDown"],
            [run = actions.moveTo, index] {
                if (run)
                    run(index + 1);
            },
            {.symbol = QStringLiteral("arrow.down"),
                .shortcut = QStringLiteral("⌥⌘↓"),
                .enabled = index < count - 1});
        items << MenuItem::divider();
    }
    items << MenuItem(copy[u"mac.copyLink"],
        [run = actions.copyLink] {
            if (run)
                run();
        },
        {.symbol = QStringLiteral("link")});
    if (edit) {
        items << MenuItem::divider();
        items << MenuItem(copy[u"mac.deleteIdea"],
            [run = actions.remove] {
                if (run)
                    run();
            },
            {.symbol = QStringLiteral("trash"), .shortcut = QStringLiteral("⌘⌫"), .destructive = true});
    }
    return items;
}

} // namespace tarnu::IdeaListLogic
