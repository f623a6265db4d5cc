#include "Tarnu/Chrome/WindowDragArea.h"

#include "Tarnu/Chrome/WindowActions.h"

#include <QMouseEvent>

namespace tarnu {

namespace {
WindowDragArea::DoubleClick (*g_doubleClick)() = nullptr;
} // namespace

void WindowDragArea::setDoubleClickAction(DoubleClick (*answer)())
{
    g_doubleClick = answer;
}

WindowDragArea::WindowDragArea(QWidget *parent)
    : QWidget(parent)
{
}

void WindowDragArea::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    // The desktop takes the move only once the pointer travels, so a click stays a click and a
    // second one in time arrives as a double click.
    m_armed = true;
    m_movingByHand = false;
    m_pressGlobal = e->globalPosition().toPoint();
    m_windowOrigin = window()->pos();
    e->accept();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_armed || !(e->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    const QPoint travel = e->globalPosition().toPoint() - m_pressGlobal;
    if (!m_movingByHand) {
        if (travel.manhattanLength() < kMoveThreshold)
            return;
        if (WindowActions::current()->startMove(window())) {
            // The window manager follows the pointer from here and takes the release.
            m_armed = false;
            return;
        }
        m_movingByHand = true;
    }
    window()->move(m_windowOrigin + travel);
    e->accept();
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_armed = false;
        m_movingByHand = false;
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(e);
        return;
    }
    m_armed = false;
    m_movingByHand = false;
    e->accept();
    switch (g_doubleClick ? g_doubleClick() : DoubleClick::zoom) {
    case DoubleClick::zoom:
        WindowActions::current()->zoom(window());
        break;
    case DoubleClick::minimize:
        WindowActions::current()->minimize(window());
        break;
    case DoubleClick::none:
        break;
    }
}

} // namespace tarnu
