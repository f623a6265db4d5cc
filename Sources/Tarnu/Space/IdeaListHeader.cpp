/*
 * Draws the idea list's header: the title as an overline, then the count, both laid from the
 * leading edge and mirrored for right-to-left layouts. set stores the title, count and Arabic
 * flag, builds the accessible name from them and repaints only when one of them differs.
 * paintEvent reads those stored values back on every repaint.
 */
#include "Tarnu/Space/IdeaListHeader.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/IdeaRow.h"

#include <QPainter>
#include <QTextOption>

namespace tarnu {

IdeaListHeader::IdeaListHeader(QWidget *parent)
    : QWidget(parent)
{
    // Fixed to the list's header height, which nothing here changes later.
    setFixedHeight(IdeaList::kHeaderHeight);
    Kit::follow(this);
}

void IdeaListHeader::set(const QString &title, const QString &count, bool arabic)
{
    if (title == m_title && count == m_count && arabic == m_arabic)
        return;
    m_title = title;
    m_count = count;
    m_arabic = arabic;
    // Readers hear the title alone while the count is empty, and otherwise the title and count
    // joined by a comma, as in "Ideas, 6".
    setAccessibleName(count.isEmpty() ? title : title + QStringLiteral(", ") + count);
    update();
}

void IdeaListHeader::paintEvent(QPaintEvent *)
{
    //  18─IDEAS─6─12 ……………………… [+]─10     38 high
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool rtl = isRightToLeft();
    const qreal w = width();
    const qreal h = height();
    const QColor ink = Kit::color(&ColorScheme::inkFaint);
    const TypeStyle style = typeStyle(Style::overline, m_arabic);
    // Arabic has no letter case, so only titles in other languages are upper-cased.
    const QString title = m_arabic ? m_title : m_title.toUpper();
    QTextOption option(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // One point of slack is added to the measured advance so the box is never narrower than the
    // text it holds.
    const qreal titleWidth = tarnu::metrics(Style::overline, m_arabic).horizontalAdvance(title) + 1;
    qreal x = 18;
    p.setFont(style.font);
    p.setPen(ink);
    // The box is laid out left to right from 18 points and mirrored across the width for
    // right-to-left layouts. There the right alignment keeps the text against the leading edge.
    p.drawText(Paint::mirrored(QRectF(x, 0, titleWidth, h), w, rtl), title, option);
    // The count starts 6 points after the title: with a 40-point title it begins at 18 + 40 + 6 =
    // 64.
    x += titleWidth + 6;
    if (!m_count.isEmpty()) {
        p.setFont(tarnu::font(Style::rowNumber));
        QTextOption number(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        number.setTextDirection(Qt::LeftToRight);
        number.setWrapMode(QTextOption::NoWrap);
        p.drawText(
            Paint::mirrored(
                QRectF(x, 0, tarnu::metrics(Style::rowNumber).horizontalAdvance(m_count) + 1, h), w, rtl),
            m_count, number);
    }
}

} // namespace tarnu
