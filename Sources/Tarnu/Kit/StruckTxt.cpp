#include "Tarnu/Kit/StruckTxt.h"

#include "Tarnu/Kit/Environment.h"

#include <QPainter>
#include <QTextLayout>

namespace tarnu {

void StruckTxt::setStruck(bool struck)
{
    if (struck == m_struck)
        return;
    m_struck = struck;
    update();
}

void StruckTxt::paintEvent(QPaintEvent *e)
{
    Txt::paintEvent(e);
    if (!m_struck || shownText().isEmpty())
        return;
    // The same lines as the text, each crossed in the middle of its letters.
    const TypeStyle s = style();
    QTextLayout layout(shownText(), s.font);
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition({0, y});
        y += line.height() + s.lineSpacing;
    }
    layout.endLayout();
    QPainter p(this);
    p.setPen(QPen(Kit::color(&ColorScheme::inkFaint), 1));
    const qreal middle = QFontMetricsF(s.font).xHeight() / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The text starts at the leading edge of the interface around it, whatever its own
        // direction.
        const qreal w = line.naturalTextWidth();
        const QWidget *around = parentWidget();
        const bool fromRight = (around ? around->layoutDirection() : layoutDirection()) == Qt::RightToLeft;
        const qreal left = fromRight ? width() - w : 0;
        const qreal at = line.y() + line.ascent() - middle;
        p.drawLine(QPointF(left, at), QPointF(left + w, at));
    }
}

} // namespace tarnu
