/*
 * Turns the 5-point border of a frameless window into resize handles. edgesAt maps a point to the
 * edges it resizes, and cursorFor picks the matching cursor while hovering. A press either hands
 * the resize to the window manager or, when it cannot, records the start frame and pointer so each
 * move computes the frame again through resized. place keeps the widget covering the window,
 * masked to the border band, and hides it while maximised or in full screen.
 */
#include "Tarnu/Chrome/WindowEdges.h"

#include "Tarnu/Chrome/WindowActions.h"

#include <QMouseEvent>
#include <QRegion>

namespace tarnu {

WindowEdges::WindowEdges(QWidget *window)
    : QWidget(window)
{
    // Tracking delivers moves with no button held, so the cursor follows hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    place();
}

Qt::Edges WindowEdges::edgesAt(QPoint pos, QSize size)
{
    Qt::Edges edges;
    const int w = size.width(), h = size.height();
    // For example, in an 800×600 window (3, 300) is only near the left, giving LeftEdge. (3, 10)
    // is near the left and within 14 of the top, giving Left and Top. (10, 2) gives Left and Top
    // the same way from the top band.
    const bool nearLeft = pos.x() < kBand, nearRight = pos.x() >= w - kBand;
    const bool nearTop = pos.y() < kBand, nearBottom = pos.y() >= h - kBand;
    if (!nearLeft && !nearRight && !nearTop && !nearBottom)
        return edges;
    // Near a corner, along either of its edges, both edges go.
    const bool cornerLeft = pos.x() < kCorner, cornerRight = pos.x() >= w - kCorner;
    const bool cornerTop = pos.y() < kCorner, cornerBottom = pos.y() >= h - kCorner;
    if (nearLeft || ((nearTop || nearBottom) && cornerLeft))
        edges |= Qt::LeftEdge;
    if (nearRight || ((nearTop || nearBottom) && cornerRight))
        edges |= Qt::RightEdge;
    if (nearTop || ((nearLeft || nearRight) && cornerTop))
        edges |= Qt::TopEdge;
    if (nearBottom || ((nearLeft || nearRight) && cornerBottom))
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape WindowEdges::cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right lie on one diagonal, and top-right and bottom-left on the
        // other.
        const bool falling = ((edges & Qt::LeftEdge) && (edges & Qt::TopEdge))
            || ((edges & Qt::RightEdge) && (edges & Qt::BottomEdge));
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

QRect WindowEdges::resized(const QRect &start, Qt::Edges edges, QPoint travel, QSize minimum)
{
    // QRect's right and bottom are inclusive (right = left + width − 1), hence the ±1 in the
    // limits below.
    int left = start.left(), top = start.top(), right = start.right(), bottom = start.bottom();
    // Minimums below 1 are treated as 1.
    const int minW = std::max(1, minimum.width()), minH = std::max(1, minimum.height());
    if (edges & Qt::LeftEdge)
        left = std::min(left + travel.x(), right - minW + 1);
    if (edges & Qt::RightEdge)
        right = std::max(right + travel.x(), left + minW - 1);
    if (edges & Qt::TopEdge)
        top = std::min(top + travel.y(), bottom - minH + 1);
    if (edges & Qt::BottomEdge)
        bottom = std::max(bottom + travel.y(), top + minH - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void WindowEdges::place()
{
    QWidget *w = parentWidget();
    if (!w)
        return;
    // Maximised and full-screen frames are not resized by their edges.
    const bool resizable = !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    setGeometry(w->rect());
    // Only the band along the border takes the pointer; the content inside stays reachable.
    const QRegion frame = QRegion(rect()) - QRegion(rect().adjusted(kBand, kBand, -kBand, -kBand));
    // In an 800×600 window the mask is the full rect minus the inner rect from (5, 5), 790×590 in
    // size: a 5-point ring.
    setMask(frame);
    setVisible(resizable);
    if (resizable)
        raise();
}

void WindowEdges::mousePressEvent(QMouseEvent *e)
{
    // A button other than left, or a point on no edge, leaves m_edges empty. The press is then
    // ignored and propagates to the parent.
    m_edges = e->button() == Qt::LeftButton ? edgesAt(e->position().toPoint(), size()) : Qt::Edges();
    if (!m_edges) {
        e->ignore();
        return;
    }
    e->accept();
    // When the window manager takes the resize it also takes the release, so no resize state is
    // kept here.
    if (WindowActions::current()->startResize(window(), m_edges)) {
        m_edges = {};
        return;
    }
    m_resizingByHand = true;
    m_pressGlobal = e->globalPosition().toPoint();
    // Travel is measured in global coordinates from the press, so the window moving under the
    // pointer does not skew it.
    m_startFrame = window()->geometry();
}

void WindowEdges::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_resizingByHand) {
        setCursor(cursorFor(edgesAt(e->position().toPoint(), size())));
        return;
    }
    QWidget *w = window();
    // The largest of the minimum size, the minimum size hint and 42×42 (three corner reaches).
    const QSize minimum
        = w->minimumSize().expandedTo(w->minimumSizeHint()).expandedTo(QSize(kCorner * 3, kCorner * 3));
    w->setGeometry(resized(m_startFrame, m_edges, e->globalPosition().toPoint() - m_pressGlobal, minimum));
}

void WindowEdges::mouseReleaseEvent(QMouseEvent *e)
{
    // A release ends a resize by hand and clears the edges.
    m_resizingByHand = false;
    m_edges = {};
    e->accept();
}

} // namespace tarnu
