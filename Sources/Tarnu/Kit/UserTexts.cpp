#include "Tarnu/Kit/UserTexts.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Paint/Direction.h"
#include "TarnuCore/TextBudget.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace tarnu {

namespace UserTexts {

QString elided(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    // Eliding keeps the logical start: drawn in the text's own direction, the ellipsis lands at
    // the text's own end (the left of an Arabic name, the right of an English title). Qt shapes
    // all it is given: one line's worth is enough.
    const QString line = TextBudget::line(text);
    TextBudget::meter().note(line.size());
    QString shown = metrics.elidedText(line, Qt::ElideRight, width);
    // Qt measures the kept letters as they were shaped inside the whole text; an Arabic word cut
    // short takes its wider final form, and the line could then spill past its start. Give up
    // room until it fits.
    for (qreal room = width; room > 0 && shown != line && metrics.horizontalAdvance(shown) > width;) {
        room -= std::max<qreal>(1, metrics.horizontalAdvance(shown) - width);
        shown = metrics.elidedText(line, Qt::ElideRight, room);
    }
    return shown;
}

QTextOption lineOption(const QString &text, bool interfaceRtl, Qt::Alignment vertical)
{
    // Absolute alignment: the text's own direction must not move it off the interface's edge.
    QTextOption option(Qt::AlignAbsolute | (vertical & Qt::AlignVertical_Mask)
        | (interfaceRtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(direction(text, interfaceRtl ? Qt::RightToLeft : Qt::LeftToRight));
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}

void paintLine(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
    bool interfaceRtl)
{
    const QString line = TextBudget::line(text);
    const QString shown = elided(line, QFontMetricsF(font), box.width());
    p.save();
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, shown, lineOption(line, interfaceRtl));
    p.restore();
}

void paintLine(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style, bool interfaceRtl)
{
    paintLine(p, box, text, font(style, Kit::arabic()), Kit::color(style.ink), interfaceRtl);
}

namespace {
std::atomic<quint64> g_layouts {0};
} // namespace

quint64 ShapedLine::layouts()
{
    return g_layouts.load(std::memory_order_relaxed);
}

const QString &ShapedLine::shown(const QString &text, const QFont &font, qreal width, bool interfaceRtl)
{
    // The same string is usually the very same data: no need to read a long one to know it.
    const bool sameText
        = (text.constData() == m_text.constData() && text.size() == m_text.size()) || text == m_text;
    if (m_valid && sameText && width == m_width && interfaceRtl == m_rtl && font == m_font)
        return m_shown;
    g_layouts.fetch_add(1, std::memory_order_relaxed);
    const QString line = TextBudget::line(text);
    m_shown = elided(line, QFontMetricsF(font), width);
    m_option = lineOption(line, interfaceRtl);
    m_text = text;
    m_font = font;
    m_width = width;
    m_rtl = interfaceRtl;
    m_valid = true;
    return m_shown;
}

void ShapedLine::paint(QPainter &p, const QRectF &box, const QString &text, const QFont &font,
    const QColor &color, bool interfaceRtl)
{
    const QString &line = shown(text, font, box.width(), interfaceRtl);
    p.save();
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, line, m_option);
    p.restore();
}

} // namespace UserTexts

} // namespace tarnu
