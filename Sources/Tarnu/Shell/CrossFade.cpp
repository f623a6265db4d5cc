/*
 * Paints a grabbed picture of the outgoing widget over its parent and fades it from fully shown to
 * gone with a tween, repainting on each step. When the fade finishes, the cover hides and drops
 * the picture. An event filter on the parent keeps the cover the same size as the parent.
 */
#include "Tarnu/Shell/CrossFade.h"

#include <QEvent>
#include <QPainter>

namespace tarnu {

CrossFade::CrossFade(QWidget *parent)
    : QWidget(parent)
{
    // The cover takes no clicks and no focus, so the screen underneath works while the old picture
    // fades over it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    m_fade.setOnStep([this] { update(); });
    // Releasing the picture here keeps the last grab from staying in memory between fades.
    m_fade.setOnFinished([this] {
        hide();
        m_picture = QPixmap();
    });
}

void CrossFade::start(QWidget *outgoing, double seconds)
{
    // With nothing to picture, a fade in progress is cut to 0 and the cover is hidden at once.
    if (!outgoing || !outgoing->isVisible() || outgoing->size().isEmpty()) {
        m_fade.jump(0);
        hide();
        m_picture = QPixmap();
        return;
    }
    if (isVisible()) // a fade under way: its present picture is part of what goes
        raise();
    m_picture = outgoing->grab();
    // The picture is drawn where the outgoing widget sits within the parent; the parent itself
    // starts at 0,0.
    m_offset = outgoing == parentWidget() ? QPoint(0, 0) : outgoing->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_fade.start(1, 0, seconds, Ease::Out, Reduce::Always);
}

void CrossFade::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setOpacity(m_fade.value());
    p.drawPixmap(m_offset, m_picture);
}

bool CrossFade::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, e);
}

} // namespace tarnu
