/*
 * A one-point divider paints the column line, and a wider invisible hit widget lies over it as a
 * sibling in the same parent. The hit widget forwards hover, press, move and release to the
 * handle's private methods. The handle turns a drag into a width through the caller's binding,
 * worked out each time from where the drag began. It keeps the hit widget's geometry, visibility
 * and stacking in step by watching its own move, resize, show, hide and reparent events and its
 * parent's added children.
 */
#include "Tarnu/Chrome/SplitHandle.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Paint/Shapes.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tarnu {

// The invisible strip over the line that turns the pointer into hover and drags.
class SplitHandleHit final : public QWidget {
public:
    SplitHandleHit(SplitHandle *handle, QWidget *parent)
        : QWidget(parent)
        , m_handle(handle)
    {
        setCursor(Qt::SplitHCursor);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void enterEvent(QEnterEvent *) override
    {
        if (m_handle)
            m_handle->setHover(true);
    }
    void leaveEvent(QEvent *) override
    {
        if (m_handle)
            m_handle->setHover(false);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Ignored presses go on to the host widget beneath, so other buttons still reach the
        // columns.
        if (e->button() != Qt::LeftButton || !m_handle) {
            e->ignore();
            return;
        }
        m_handle->pressed(e->position());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_handle && (e->buttons() & Qt::LeftButton))
            m_handle->dragged(e->position(), e->globalPosition().x());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_handle && e->button() == Qt::LeftButton)
            m_handle->released();
    }

private:
    // Guarded: once the handle is destroyed this reads null and events stop reaching it.
    QPointer<SplitHandle> m_handle;
};

SplitHandle::SplitHandle(Binding<double> width, Range range, QWidget *parent, Language *language)
    : QWidget(parent)
    , m_width(std::move(width))
    , m_range(range)
    , m_language(language)
{
    // The line itself is one point wide and as tall as the row; the hit widget supplies the room
    // to grab it.
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    Accessible::setWidgetRole(this, QAccessible::Splitter);
    m_hoverFade.setOnStep([this] { update(); });
    Kit::follow(this);
    syncHit();
}

SplitHandle::~SplitHandle()
{
    // The hit widget's parent is the host, not the handle, so the handle deletes it itself; the
    // guarded pointer is null if the host already did.
    delete m_hit;
}

double SplitHandle::widthFor(Start start, double mouse, bool arabic, Range range)
{
    // Example: a start width of 240 with the pointer at 500, now at 460, gives 200 left to right
    // and 280 in Arabic. Clamping to max(lower, upper) pins an inverted range at its lower bound.
    const double sign = arabic ? -1 : 1;
    const double width = start.width + (mouse - start.mouse) * sign;
    return std::clamp(width, range.lower, std::max(range.lower, range.upper));
}

void SplitHandle::setHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    m_hoverFade.animate(hover ? 1 : 0, Tokens::Duration::instant, Ease::Out);
    update();
}

void SplitHandle::pressed(QPointF local)
{
    // Records the press only; the drag start is fixed once the pointer has travelled a point.
    m_pressAt = local;
}

void SplitHandle::dragged(QPointF local, double screenX)
{
    if (!m_pressAt)
        return;
    // Under a point of travel it is still a click, and a click changes nothing.
    if (!m_start && (local - *m_pressAt).manhattanLength() < 1)
        return;
    if (!m_start) {
        // The start width comes from the binding, or 0 when it has no getter; this first update
        // repaints the line in its dragged colour.
        m_start = Start {screenX, m_width.get ? m_width.get() : 0};
        update();
    }
    // Read from the screen, not from the handle, which moves under the pointer as the width changes.
    const double width = widthFor(*m_start, screenX, m_language->isArabic(), m_range);
    if (m_width.set)
        m_width.set(width);
}

void SplitHandle::released()
{
    // Clearing both ends the drag; a press with no travel never set a start, so nothing repaints.
    m_pressAt.reset();
    if (m_start) {
        m_start.reset();
        update();
    }
}

void SplitHandle::syncHit()
{
    // Follows the handle's parent: the event filter moves to the new parent, and the hit widget is
    // created there or reparented to it.
    QWidget *host = parentWidget();
    if (host != m_watchedParent) {
        if (m_watchedParent)
            m_watchedParent->removeEventFilter(this);
        m_watchedParent = host;
        if (host)
            host->installEventFilter(this);
    }
    if (!host) {
        if (m_hit)
            m_hit->hide();
        return;
    }
    if (!m_hit)
        m_hit = new SplitHandleHit(this, host);
    else if (m_hit->parentWidget() != host)
        m_hit->setParent(host);
    // For the one-point line, reach is (9 − 1) / 2 = 4, and the geometry grows by 4 on the left
    // and 9 − 1 − 4 = 4 on the right, giving 9 points.
    const int reach = (kHitWidth - width()) / 2;
    m_hit->setGeometry(geometry().adjusted(-reach, 0, kHitWidth - width() - reach, 0));
    // Shown only while the handle would show within the host, so a hidden handle leaves no
    // invisible grab area.
    m_hit->setVisible(isVisibleTo(host));
    m_hit->raise();
}

bool SplitHandle::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // Each of these can change where or whether the handle shows, so the hit widget is
        // realigned.
        syncHit();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

bool SplitHandle::eventFilter(QObject *watched, QEvent *e)
{
    // A column added after the handle lies above it; the hit area must stay on top.
    if (watched == m_watchedParent && e->type() == QEvent::ChildAdded && m_hit
        && static_cast<QChildEvent *>(e)->child() != m_hit)
        m_hit->raise();
    return QWidget::eventFilter(watched, e);
}

void SplitHandle::paintEvent(QPaintEvent *)
{
    // One point of `line`, `lineMid` while hovered or dragged, as tall as the row.
    QPainter p(this);
    const QColor rest = Kit::color(&ColorScheme::line);
    const QColor hot = Kit::color(&ColorScheme::lineMid);
    // During a drag the line stays fully at `lineMid`, whatever the hover; otherwise the fade's
    // value blends from `line` to `lineMid`.
    const double t = m_start ? 1.0 : m_hoverFade.value();
    p.fillRect(rect(), Paint::mix(rest, hot, t));
}

} // namespace tarnu
