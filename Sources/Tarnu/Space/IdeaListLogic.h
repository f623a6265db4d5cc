// What the idea list works out on every redraw, kept apart from its widgets: the filter query and
// the rows it keeps, the shown selection, where a dragged row drops and how far every row moves
// while it is dragged, the link of an idea and the items of an idea's menu. Pure functions.
#pragma once

#include "Tarnu/Overlay/MenuItem.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarnu::IdeaListLogic {

// A row of the list (an idea's or the new idea's) and its pitch: the row and the 1-point gap to the
// next.
constexpr int kRowHeight = 30;
constexpr int kPitch = kRowHeight + 1;
// A drag starts once the pointer has moved this far from where it was pressed.
constexpr double kDragThreshold = 4;
// The filter field shows from this many ideas on.
constexpr int kFilterFrom = 7;

// The filter as matched: spaces and tabs trimmed at both ends (line breaks stay), lower-cased.
QString query(const QString &filter);

// One visible row: its place among the visible rows, its place in the whole list, the idea.
struct Slot {
    int position = 0;
    int index = 0;
    JSON idea;
};
// The ideas whose title, lower-cased, contains the query (all of them for an empty query).
QList<Slot> visibleSlots(const QList<JSON> &ideas, const QString &query);
QStringList visibleIds(const QList<Slot> &kept);

// Rows can be dragged by people with the edit right while no filter narrows the list.
bool dragAllowed(const JSON &room, const QString &query);

// The selection, else the first idea, else none.
std::optional<QString> shownSelection(const std::optional<QString> &selected, const QList<JSON> &ideas);

// Where Home, End, Page Up and Page Down move the selection among `count` visible rows from the
// row at `from` (−1: none of them), when a page holds `page` rows: the first, the last, or a page
// up or down, kept inside the list. Nothing for another key or an empty list.
std::optional<int> keyTarget(int key, int from, int count, int page);

// The drop position of a drag that started at `from` and has moved `dragY` points: whole pitches
// rounded to the nearest (halves away from zero), kept inside 0 … count − 1.
int target(int from, int count, double dragY);

// How far a row is moved while `dragging` is dragged `dragY` points: the dragged row follows the
// pointer, and the rows between its start and its drop position step one pitch aside to open the
// gap. Nothing moves when no row is dragged or the dragged id is not among the visible ones.
double offset(const QString &id, int position, const QStringList &visible,
    const std::optional<QString> &dragging, double dragY);

// The same for a row that is not the dragged one, with the dragged row's place `from` among
// `count` visible rows already looked up (what a drag step works out once for every row).
double offsetOf(int position, int from, int count, double dragY);

// "spaces/<room id>/ideas/<idea id>"; a room without a string id leaves its part empty.
QString ideaLink(const JSON &room, const QString &ideaId);

// What the items of an idea's menu do.
struct MenuActions {
    std::function<void(const QString &status)> setStatus;
    std::function<void(int index)> moveTo;
    std::function<void()> copyLink;
    std::function<void()> remove;
};
// The right-click menu of the idea at `index` of a list of `count` ideas: with the edit right the
// statuses, moving up and down, the link and moving to the trash; otherwise the link alone.
MenuItems menu(
    const JSON &room, const JSON &idea, int index, int count, const Copy &copy, const MenuActions &actions);

} // namespace tarnu::IdeaListLogic
