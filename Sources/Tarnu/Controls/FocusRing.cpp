#include "Tarnu/Controls/FocusRing.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Paint/Shapes.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

namespace tarnu {

FocusRing::FocusRing(QWidget *target, qreal radius, qreal opacity)
    : QWidget(target->parentWidget())
    , m_target(target)
    , m_radius(radius)
    , m_opacity(opacity)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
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

QRect FocusRing::ringRect() const
{
    if (!m_target)
        return {};
    return m_target->rect().adjusted(-kOutset, -kOutset, kOutset, kOutset);
}

QWidget *FocusRing::hostFor(QWidget *target) const
{
    const QRect ring = ringRect();
    QWidget *host = target->parentWidget();
    while (host) {
        if (host->isWindow())
            return host;
        // A scrolled field is cut by its viewport, ring and all.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(host->parentWidget());
            area && area->viewport() == host)
            return host;
        if (host->rect().contains(QRect(target->mapTo(host, ring.topLeft()), ring.size())))
            return host;
        host = host->parentWidget();
    }
    return nullptr;
}

void FocusRing::watch(const QList<QPointer<QWidget>> &chain)
{
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w && !chain.contains(w))
            w->removeEventFilter(this);
    }
    for (const QPointer<QWidget> &w : chain) {
        if (w && !m_watched.contains(w))
            w->installEventFilter(this);
    }
    m_watched = chain;
}

void FocusRing::sync()
{
    if (!m_target)
        return;
    // A hidden ring watches only its target, to stay beside it in the tree: a window of thousands
    // of fields would otherwise run a filter per field on every event of each shared container.
    // The ancestors are watched only while the ring shows, which is for one field at a time.
    if (m_amount <= 0) {
        watch({m_target});
        if (QWidget *parent = m_target->parentWidget(); parent && parentWidget() != parent)
            setParent(parent);
        hide();
        return;
    }
    QWidget *host = hostFor(m_target);
    QList<QPointer<QWidget>> chain;
    for (QWidget *w = m_target; w && w != host; w = w->parentWidget())
        chain.append(w);
    if (host)
        chain.append(host); // its resizing may give a nearer container room, or take it away
    watch(chain);
    if (!host) {
        hide();
        return;
    }
    if (parentWidget() != host)
        setParent(host);
    const QRect ring = ringRect();
    setGeometry(QRect(m_target->mapTo(host, ring.topLeft()), ring.size()));
    const bool shown = m_target->isVisibleTo(host);
    if (shown && !isVisible()) {
        raise();
        show();
    } else if (!shown && isVisible()) {
        hide();
    }
}

bool FocusRing::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != this && m_watched.contains(qobject_cast<QWidget *>(watched))) {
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
    // The ring of Colors.focus (at half opacity for a field), radius 12 unless given, 3 points
    // wide, inside this rectangle, which is the target grown by 3 points, so it lies just outside
    // the target's border.
    QPainter p(this);
    Paint::strokeInside(
        p, QRectF(rect()), m_radius, kWidth, Paint::withOpacity(Kit::colors().focus(), m_opacity * m_amount));
}

} // namespace tarnu
