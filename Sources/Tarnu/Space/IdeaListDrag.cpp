// The idea list's drag: a row pressed and moved past the threshold lifts, follows the pointer
// while the others make room, and on release asks the screen to move its idea. And the keys a row
// with the keyboard answers itself.
#include "Tarnu/Space/IdeaList.h"

#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Space/IdeaListLogic.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

namespace tarnu {

namespace {

// The spring the dragged row follows the pointer with.
constexpr SpringParams kInteractive {0.18, 0.9};

} // namespace

void IdeaList::dragChanged(IdeaRow *row, double translation)
{
    const QString id = row->ideaId();
    if (!m_dragging) {
        m_dragging = id;
        row->setLifted(true);
        // The dragged idea is selected on the next turn, once the lifted row is drawn: opening
        // its detail would hold up the lift's first frame.
        m_selectAfterLift = id;
        QTimer::singleShot(0, this, [this] { selectAfterLift(); });
        m_objects.router->setPane(Pane::ideas);
    }
    m_dragY = translation;
    applyOffsets();
}

void IdeaList::selectAfterLift()
{
    if (const std::optional<QString> id = std::exchange(m_selectAfterLift, std::nullopt); id && onSelect)
        onSelect(*id);
}

void IdeaList::dragEnded(IdeaRow *row)
{
    selectAfterLift();
    if (!m_dragging)
        return;
    const QString id = *m_dragging;
    const int position = int(m_visible.indexOf(id));
    const int to = position < 0 ? position : IdeaListLogic::target(position, int(m_visible.size()), m_dragY);
    m_dragging.reset();
    m_dragY = 0;
    if (row)
        row->setLifted(false);
    // Every row carries on from where it is drawn now towards its place.
    for (IdeaRow *r : std::as_const(m_order)) {
        r->place().jump(r->place().value() + r->shift().value());
        r->shift().jump(0);
    }
    if (position >= 0 && to != position && onMove)
        onMove(id, to);
    layOutRows(Animate::Yes);
}

void IdeaList::applyOffsets()
{
    // The dragged row's place is looked up once per step, not once per row.
    const int from = m_dragging ? int(m_visible.indexOf(*m_dragging)) : -1;
    const int count = int(m_visible.size());
    for (int i = 0; i < m_order.size(); ++i) {
        IdeaRow *row = m_order.at(i);
        const int place = int(m_places.value(i, i));
        const bool dragged = from == place;
        double off = 0;
        if (from >= 0)
            off = dragged ? m_dragY : IdeaListLogic::offsetOf(place, from, count, m_dragY);
        if (row->shift().target() == off && !dragged)
            continue;
        row->shift().setParams(dragged ? kInteractive : SpringParams {});
        row->shift().animate(off);
    }
}

bool IdeaList::rowKey(IdeaRow *row, QKeyEvent *e)
{
    // The window's own keys (the arrows of the ideas pane, the menu commands) were offered first.
    const Qt::KeyboardModifiers held
        = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // A row is a button, and a button hands the keyboard to its neighbour on an arrow: in this
        // list an arrow the window leaves alone does nothing.
        return true;
    case Qt::Key_Delete:
        // As Ctrl+Backspace: to the trash with its undo, for those who may edit (the screen checks).
        if (held != Qt::NoModifier)
            return false;
        if (onDelete)
            onDelete(row->ideaId());
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (held != Qt::NoModifier)
            return false;
        const int page = std::max(1, m_scroll->viewport()->height() / IdeaRow::kPitch);
        const std::optional<int> to = IdeaListLogic::keyTarget(
            e->key(), int(m_visible.indexOf(row->ideaId())), int(m_visible.size()), page);
        if (!to)
            return true;
        // The keyboard goes along with the selection, as with the arrows.
        if (onSelect)
            onSelect(m_visible.at(*to));
        m_objects.router->setPane(Pane::ideas);
        return true;
    }
    default:
        return false;
    }
}

bool IdeaList::eventFilter(QObject *watched, QEvent *e)
{
    // The rows take the viewport's width, which settles after the list's own resize.
    if (watched == m_scroll->viewport() && e->type() == QEvent::Resize) {
        layOutRows(Animate::No);
        followView();
        return QWidget::eventFilter(watched, e);
    }
    auto *row = qobject_cast<IdeaRow *>(watched);
    if (!row || row->parent() != m_content)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::KeyPress:
        if (rowKey(row, static_cast<QKeyEvent *>(e)))
            return true;
        break;
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::LeftButton) {
            m_pressed = row;
            m_pressAt = me->globalPosition();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (m_pressed != row || !(me->buttons() & Qt::LeftButton))
            break;
        if (!m_dragging && !IdeaListLogic::dragAllowed(m_room, query()))
            break;
        const QPointF moved = me->globalPosition() - m_pressAt;
        if (!m_dragging && std::hypot(moved.x(), moved.y()) < IdeaListLogic::kDragThreshold)
            break;
        dragChanged(row, moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() != Qt::LeftButton)
            break;
        m_pressed = nullptr;
        if (m_dragging && *m_dragging == row->ideaId()) {
            // The drop is not a click.
            row->setDown(false);
            dragEnded(row);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace tarnu
