/*
 * Turns pointer and key events into a selection and into link activations. The selection is two
 * Spots, an anchor and a cursor, each an index among the layout's selectable texts plus a
 * character position in that text. Every hit test goes through laid() and visual(), so it always
 * works on the current layout's rects in widget coordinates. A press remembers the link under it,
 * and the release opens that link only if the pointer is still on it and never dragged past the
 * drag distance; otherwise press and move stretch the selection. Keyboard focus enters at the
 * first or last link, and Tab steps through the links before focus leaves.
 */
#include "Tarnu/Body/BodyView.h"

#include "Tarnu/Body/BodyLayouter.h"
#include "Tarnu/Body/BodyLinks.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

// What a reader does with a body: selecting and copying its text with the mouse and keys,
// pointing at and following its links, Tab walking through them.
namespace tarnu {

namespace {

// Lines broken inside a block are laid out with line separators: copied text gets its "\n" back.
QString forCopy(QString text)
{
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace

// Picks the selectable text nearest the point by vertical gap, stopping at the first whose visual
// rect holds the point outright. With `nearest` false, a point off every text row gives an empty
// Spot (text -1). Above the chosen text maps to position 0 and below it to the text's end;
// otherwise the point maps to a character on the first line whose bottom reaches it, and the last
// line catches anything lower.
BodyView::Spot BodyView::spotAt(const QPointF &pos, bool nearest) const
{
    const Laid &l = laid();
    int best = -1;
    qreal bestDistance = 0;
    for (std::size_t s = 0; s < l.selectable.size(); ++s) {
        const QRectF r = visual(l.texts[std::size_t(l.selectable[s])].rect, width());
        // A rect spanning y 100 to 140 gives a distance of 10 at y 150 and 0 at y 120; x plays no
        // part here.
        const qreal distance = pos.y() < r.top() ? r.top() - pos.y()
            : pos.y() > r.bottom()               ? pos.y() - r.bottom()
                                                 : 0;
        // Side by side (never in a body, but cheap to respect): the one under the pointer.
        if (distance == 0 && r.left() <= pos.x() && pos.x() <= r.right()) {
            best = int(s);
            break;
        }
        // Strict less-than keeps the earlier selectable text on a tie, so a point midway between
        // two blocks goes to the upper one.
        if (best < 0 || distance < bestDistance) {
            best = int(s);
            bestDistance = distance;
        }
    }
    // With `nearest` true this returns empty only when there is no selectable text at all. With it
    // false, a point level with a text but beside it still lands on that text.
    if (best < 0 || (!nearest && bestDistance > 0))
        return {};
    const Laid::Text &t = l.texts[std::size_t(l.selectable[std::size_t(best)])];
    const QRectF r = visual(t.rect, width());
    const QPointF local = pos - r.topLeft();
    if (local.y() < 0)
        return {best, 0};
    if (local.y() > r.height())
        return {best, int(t.layout->text().size())};
    for (int i = 0; i < t.layout->lineCount(); ++i) {
        const QTextLine line = t.layout->lineAt(i);
        // xToCursor snaps the x on that line to a cursor position in the whole layout text.
        if (local.y() <= line.y() + line.height() || i == t.layout->lineCount() - 1)
            return {best, line.xToCursor(local.x())};
    }
    return {best, 0};
}

// Link rects are kept relative to their text's rect, so each is shifted by that text's visual
// top-left before the test; the first link that holds the point wins, and -1 means none.
int BodyView::linkIndexAt(const QPointF &pos) const
{
    const Laid &l = laid();
    for (std::size_t i = 0; i < l.links.size(); ++i) {
        const Laid::Link &link = l.links[i];
        const QPointF origin = visual(l.texts[std::size_t(link.text)].rect, width()).topLeft();
        for (const QRectF &r : link.rects) {
            if (r.translated(origin).contains(pos))
                return int(i);
        }
    }
    return -1;
}

QUrl BodyView::linkAt(const QPoint &pos) const
{
    const int i = linkIndexAt(pos);
    return i < 0 ? QUrl() : laid().links[std::size_t(i)].url;
}

void BodyView::activateLink(int index)
{
    const Laid &l = laid();
    // A bad index or a missing opener does nothing, so m_focusLink and m_pressedLink can be passed
    // in unchecked.
    if (index < 0 || index >= int(l.links.size()) || !m_opener)
        return;
    const QUrl url = l.links[std::size_t(index)].url;
    // The model only links open-able addresses; checked again here, where the address leaves.
    if (isOpenableBodyLink(url))
        m_opener(url);
}

QString BodyView::selectedText() const
{
    // std::minmax uses Spot's defaulted ordering, which compares the text index and then the
    // position, so a selection dragged backwards reads the same as one dragged forwards.
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    if (from.text < 0 || from == to)
        return {};
    const Laid &l = laid();
    QStringList parts;
    // Stops at the current layout's count even if a Spot names a later text.
    for (int s = from.text; s <= to.text && s < int(l.selectable.size()); ++s) {
        const QString text = l.texts[std::size_t(l.selectable[std::size_t(s)])].layout->text();
        const int start = s == from.text ? from.pos : 0;
        // For a selection from {0,3} to {2,5}: text 0 from 3 to its end, text 1 whole, and the
        // first 5 characters of text 2.
        const int end = s == to.text ? to.pos : int(text.size());
        const QString part = forCopy(text.mid(start, std::max(0, end - start)));
        // A text marked joined is appended to the previous part instead of starting its own line
        // in the copy.
        if (s > from.text && l.texts[std::size_t(l.selectable[std::size_t(s)])].joined && !parts.isEmpty())
            parts.last() += part;
        else
            parts.append(part);
    }
    return parts.join(u'\n');
}

void BodyView::selectAll()
{
    const Laid &l = laid();
    if (l.selectable.empty())
        return;
    m_anchor = {0, 0};
    const int last = int(l.selectable.size()) - 1;
    m_cursor = {last, int(l.texts[std::size_t(l.selectable.back())].layout->text().size())};
    update();
}

void BodyView::clearSelection()
{
    // Both ends at text -1 make selectedText() empty.
    m_anchor = m_cursor = {};
    update();
}

void BodyView::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void BodyView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Kept so that mouseMoveEvent can tell a click on a link from a drag.
    m_pressPos = event->position();
    m_pressedLink = linkIndexAt(event->position());
    const Spot spot = spotAt(event->position(), true);
    // Shift extends from the existing anchor; with no anchor yet, the press starts a new
    // selection.
    if (!(event->modifiers() & Qt::ShiftModifier) || m_anchor.text < 0)
        m_anchor = spot;
    m_cursor = spot;
    m_selecting = spot.text >= 0;
    update();
}

void BodyView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        // Once the pointer has moved the drag distance from the press, the release no longer opens
        // the link.
        if ((event->position() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            m_pressedLink = -1;
        m_cursor = spotAt(event->position(), true);
        update();
        return;
    }
    // With no button held: a pointing hand over a link, an I-beam only directly over a text row,
    // otherwise the default cursor.
    if (linkIndexAt(event->position()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else if (spotAt(event->position(), false).text >= 0)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

void BodyView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    const int pressed = m_pressedLink;
    m_pressedLink = -1;
    // Releasing on the link that was pressed clears the selection the press started and opens the
    // link.
    if (pressed >= 0 && linkIndexAt(event->position()) == pressed) {
        clearSelection();
        activateLink(pressed);
        return;
    }
    const QString text = selectedText();
    // On platforms with a selection clipboard, such as X11, a finished selection also goes there;
    // the regular clipboard is set only by Copy.
    if (!text.isEmpty() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(text, QClipboard::Selection);
}

void BodyView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Spot spot = spotAt(event->position(), true);
    if (event->button() != Qt::LeftButton || spot.text < 0) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const Laid &l = laid();
    const QString text = l.texts[std::size_t(l.selectable[std::size_t(spot.text)])].layout->text();
    // In "hello world", a double-click at 7 finds start 6 (7 is no boundary) and end 11. Start
    // stays at the click when it is already a word start, and a -1 from the finder falls back to 0
    // or the text length.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(spot.pos);
    int start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
        ? spot.pos
        : finder.toPreviousBoundary();
    finder.setPosition(spot.pos);
    int end = finder.toNextBoundary();
    m_anchor = {spot.text, std::max(0, start)};
    m_cursor = {spot.text, end < 0 ? int(text.size()) : end};
    // A move with the button still held after the double-click then leaves the word selection as
    // it is.
    m_selecting = false;
    update();
}

void BodyView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const int key = event->key();
    // Return, Enter and Space open the link Tab reached; with none, they go to QWidget.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_focusLink >= 0) {
        activateLink(m_focusLink);
        return;
    }
    QWidget::keyPressEvent(event);
}

void BodyView::focusInEvent(QFocusEvent *event)
{
    const int links = int(laid().links.size());
    // Tab enters on the first link and Backtab on the last. Focus gained any other way keeps
    // m_focusLink as focusOutEvent left it, at -1.
    if (links > 0 && event->reason() == Qt::TabFocusReason)
        m_focusLink = 0;
    else if (links > 0 && event->reason() == Qt::BacktabFocusReason)
        m_focusLink = links - 1;
    QWidget::focusInEvent(event);
    update();
    Q_EMIT focusedLinkChanged(focusedLink());
}

void BodyView::focusOutEvent(QFocusEvent *event)
{
    m_focusLink = -1;
    QWidget::focusOutEvent(event);
    update();
    Q_EMIT focusedLinkChanged(-1);
}

bool BodyView::focusNextPrevChild(bool next)
{
    // Tab walks through the links before leaving the body.
    const int links = int(laid().links.size());
    // Steps only while a link has focus. Going past either end hands focus on through Qt's chain:
    // with 3 links, Tab on index 2 leaves the body, and focusOutEvent then resets the index.
    if (hasFocus() && m_focusLink >= 0) {
        const int to = m_focusLink + (next ? 1 : -1);
        if (to >= 0 && to < links) {
            m_focusLink = to;
            update();
            Q_EMIT focusedLinkChanged(to);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace tarnu
