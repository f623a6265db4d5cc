#include "Tarnu/Kit/Avatar.h"

#include "Tarnu/Kit/AvatarImages.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Paint/Shapes.h"
#include "TarnuCore/Presence.h"

#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace tarnu {

Avatar::Avatar(const QString &name, const std::optional<QString> &url, Size size, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_url(url)
    , m_size(std::max<qreal>(0, size.diameter))
{
    const int side = int(std::ceil(m_size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(name);
    Kit::follow(this);
}

QSize Avatar::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

qreal Avatar::ringWidth(qreal size)
{
    return size > 20 ? 1.5 : 1.0;
}

void Avatar::setPerson(const QString &name, const std::optional<QString> &url)
{
    if (name == m_name && url == m_url)
        return;
    const bool newImage = url != m_url;
    m_name = name;
    m_url = url;
    setAccessibleName(name);
    if (newImage) {
        m_image = QImage();
        ++m_request;
        if (isVisible())
            startLoading();
    }
    update();
}

void Avatar::showEvent(QShowEvent *)
{
    if (m_image.isNull())
        startLoading();
}

void Avatar::hideEvent(QHideEvent *e)
{
    // The picture belongs to one showing; the loader's memory makes the next one quick. A window
    // minimised (a spontaneous hide) keeps it, so it does not flash initials when restored.
    if (e->spontaneous())
        return;
    m_image = QImage();
    ++m_request;
}

void Avatar::startLoading()
{
    if (!AvatarImages::shouldLoad(m_url))
        return;
    const quint64 request = ++m_request;
    QPointer<Avatar> self(this);
    AvatarImages::shared()->load(QUrl(*m_url, QUrl::StrictMode), this, [self, request](const QImage &image) {
        if (!self || self->m_request != request || image.isNull())
            return;
        self->m_image = image;
        self->update();
    });
}

void Avatar::paintEvent(QPaintEvent *)
{
    //   ( disc: presence colour )   initials 0.42 × size, 0.04 × size low, 0xFFFAF5
    //   ( picture, filled and clipped to the circle, once loaded )
    //   ( ring: raised, 1.5 or 1 wide, inside the circle )
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);

    p.setPen(Qt::NoPen);
    p.setBrush(Colors::rgb(Presence::color(m_name)));
    p.drawEllipse(box);

    const QString initials = Presence::initials(m_name);
    if (!initials.isEmpty()) {
        p.setFont(tarnu::font(Style::initials.sized(m_size * kInitialsScale)));
        p.setPen(Colors::rgb(Tokens::presenceLightForeground));
        p.drawText(box.translated(0, m_size * kInitialsDrop), Qt::AlignCenter, initials);
    }

    if (!m_image.isNull()) {
        // Fill the square keeping the aspect ratio; the overflow is cut by the circle.
        const QSizeF img = m_image.size();
        const qreal scale = std::max(box.width() / img.width(), box.height() / img.height());
        const QSizeF drawn = img * scale;
        const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2,
            drawn.width(), drawn.height());
        QPainterPath clip;
        clip.addEllipse(box);
        p.save();
        p.setClipPath(clip);
        p.drawImage(target, m_image);
        p.restore();
    }

    Paint::strokeCircleInside(p, box, ringWidth(m_size), Kit::color(&ColorScheme::raised));
}

} // namespace tarnu
