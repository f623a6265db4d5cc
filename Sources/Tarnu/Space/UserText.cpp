#include "Tarnu/Space/UserText.h"

#include "Tarnu/Kit/Txt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

namespace tarnu::UserText {

Qt::LayoutDirection direction(const QString &text)
{
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void paintLine(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
    bool interfaceRtl)
{
    const QFontMetricsF fm(font);
    // Eliding works on the logical end, which is the text's own end in either direction.
    const QString shown = fm.elidedText(text, Qt::ElideRight, box.width());
    QTextOption option(
        Qt::AlignAbsolute | Qt::AlignVCenter | (interfaceRtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(direction(text));
    option.setWrapMode(QTextOption::NoWrap);
    p.save();
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, shown, option);
    p.restore();
}

void show(Txt *label, const QString &text, Qt::LayoutDirection interfaceDirection)
{
    const Qt::LayoutDirection own = direction(text);
    label->setText(text);
    label->setLayoutDirection(own);
    // Leading in the text's direction is the interface's leading edge only when they agree.
    label->setAlignment(own == interfaceDirection ? Qt::AlignLeading : Qt::AlignTrailing);
}

} // namespace tarnu::UserText
