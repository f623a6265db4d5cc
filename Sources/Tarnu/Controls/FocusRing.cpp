#include "Tarnu/Controls/FocusRing.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Shapes.h"

#include <QEvent>
#include <QPainter>

namespace tarnu {

FocusRing::FocusRing(QWidget *target) : QWidget(target->parentWidget()), m_target(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    Kit::follow(this);
    hide();
    sync();
}

void FocusRing::setAmount(qreal amount)
{
    amount = std::clamp<qreal>(amount, 0, 1);
    if (amount == m_amount)
        return;
    m_amount = amount;
    sync();
    update();
}

void FocusRing::sync()
{
    if (!m_target)
        return;
    QWidget *host = m_target->parentWidget();
    if (!host) {
        hide();
        return;
    }
    if (parentWidget() != host)
        setParent(host);
    setGeometry(m_target->geometry().adjusted(-kOutset, -kOutset, kOutset, kOutset));
    const bool shown = m_amount > 0 && m_target->isVisibleTo(host);
    if (shown && !isVisible()) {
        raise();
        show();
    } else if (!shown && isVisible()) {
        hide();
    }
}

bool FocusRing::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_target) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            sync();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    // The ring of Colors.focus at half opacity: radius 12, 3 points wide, inside this rectangle,
    // which is the field grown by 3 points, so it lies just outside the field's border.
    QPainter p(this);
    Paint::strokeInside(p, QRectF(rect()), kRadius, kWidth,
                        Paint::withOpacity(Kit::colors().focus(), 0.5 * m_amount));
}

} // namespace tarnu
