/*
 * Shows a title as a clickable link in the fixed link style and opens its URL when clicked, but
 * only if that URL is valid. Enter and leave events set the hover flag and repaint. While the link
 * is hovered or focused, it draws the text in ink2 instead of the muted ink and adds an underline
 * in lineMid. The size hint is the text's advance and line height plus one pixel on each side, the
 * same inset paintEvent draws inside.
 */
#include "Tarnu/Kit/TextLink.h"

#include "Tarnu/Base/Opener.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tarnu {

namespace {

QFont linkFont()
{
    return tarnu::font(Style::link);
}

} // namespace

TextLink::TextLink(const QString &title, const QUrl &url, QWidget *parent)
    : QAbstractButton(parent)
    , m_url(url)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_url.isValid())
            Opener::openOwn(m_url);
    });
    Kit::follow(this);
}

QColor TextLink::textColor() const
{
    return Kit::color(m_hover || hasFocus() ? &ColorScheme::ink2 : &ColorScheme::inkMuted);
}

QSize TextLink::sizeHint() const
{
    const QFontMetricsF metrics(linkFont());
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height())) + 2};
}

void TextLink::enterEvent(QEnterEvent *e)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void TextLink::leaveEvent(QEvent *e)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void TextLink::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont font = linkFont();
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(textColor());
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.drawText(box, Qt::AlignCenter, text());
    if (m_hover || hasFocus()) {
        // The underline in lineMid, under the text's baseline.
        const qreal width = metrics.horizontalAdvance(text());
        const qreal x = box.center().x() - width / 2;
        // Starts from the top of the vertically centred line box, then adds the ascent to reach
        // the baseline and the font's underline offset to go below it.
        const qreal y = box.center().y() - metrics.height() / 2 + metrics.ascent() + metrics.underlinePos();
        // The line is at least one pixel thick, even when the font reports a thinner one.
        p.fillRect(
            QRectF(x, y, width, std::max<qreal>(1, metrics.lineWidth())), Kit::color(&ColorScheme::lineMid));
    }
}

} // namespace tarnu
