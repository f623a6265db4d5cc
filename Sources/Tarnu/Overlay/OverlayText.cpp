/*
 * Derives menu header type from the kit's overline style, and sizes and paints key hints from a
 * KeyHint probe's own size, font, colour and text, so hints drawn by hand match the kit widget.
 */
#include "Tarnu/Overlay/OverlayText.h"

#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/TypeRule.h"

#include <QPainter>
#include <QTextOption>

namespace tarnu::OverlayText {

QString Header::shown(const QString &title) const
{
    return arabic ? title : title.toUpper();
}

double Header::width(const QString &title) const
{
    return metrics(Style::overline, arabic).horizontalAdvance(shown(title));
}

Header header(bool arabic)
{
    const TypeStyle style = typeStyle(Style::overline, arabic);
    Header h;
    h.arabic = arabic;
    h.font = style.font;
    // Line height is the font's height plus the style's extra line spacing.
    h.lineHeight = metrics(Style::overline, arabic).height() + style.lineSpacing;
    return h;
}

QSizeF hintSize(const KeyHint &probe)
{
    return QSizeF(probe.sizeHint());
}

void paintHint(QPainter &p, const QRectF &rect, const KeyHint &probe)
{
    // Save and restore keep the caller's font and pen for the rest of the row.
    p.save();
    p.setFont(probe.textFont());
    p.setPen(probe.textColor());
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setTextDirection(Qt::LeftToRight); // keys keep their order in Arabic
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(rect, probe.shownText(), option);
    p.restore();
}

} // namespace tarnu::OverlayText
