/*
 * Lays out and paints a styled text through QTextLayout, using one routine, layOut, both to
 * measure (no painter) and to draw (with a painter). Measures are kept in a four-slot ring keyed
 * by text, font, line spacing and direction. changed() empties the ring and asks for new geometry
 * and a repaint; setters that can change the text's shape call it, while an ink-only or alignment
 * change only repaints. With a line limit, the text is first cut to a grapheme budget, and the
 * last allowed line is drawn elided rather than from the layout.
 */
#include "Tarnu/Kit/Txt.h"

#include "TarnuCore/TextBudget.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/UserText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace tarnu {

// An empty text in the body style.
Txt::Txt(QWidget *parent)
    : Txt(QString(), Style::body, parent)
{
}

Txt::Txt(const QString &text, const TextStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_style(style)
{
    init();
}

void Txt::init()
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width makes layouts ask heightForWidth, since a wrapped text's height depends on
    // its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
    // The kit's reader factory is in place before the name's notice makes this view's interface.
    Kit::follow(this);
    setAccessibleName(m_text);
}

void Txt::changed()
{
    // Only the count and next slot are reset; slots past the count are never read.
    m_measureCount = 0;
    m_measureNext = 0;
    updateGeometry();
    update();
}

void Txt::setText(const QString &text)
{
    // The client's own sentences may quote what people wrote (a name in a notification); the
    // client itself never writes a direction override.
    const QString fitted = TextBudget::name(text);
    // Returns early only when both the text and its kind are unchanged; switching between own and
    // user text lays out again, because the direction can change.
    if (fitted == m_text && !m_userText)
        return;
    m_text = fitted;
    m_userText = false;
    setAccessibleName(fitted);
    changed();
}

void Txt::setUserText(const QString &text)
{
    const QString fitted = TextBudget::name(text);
    if (fitted == m_text && m_userText)
        return;
    m_text = fitted;
    m_userText = true;
    setAccessibleName(fitted);
    changed();
}

Qt::LayoutDirection Txt::textDirection() const
{
    return m_userText ? UserTexts::direction(shownText(), layoutDirection()) : layoutDirection();
}

void Txt::setTextStyle(const TextStyle &style)
{
    if (style == m_style)
        return;
    // The new style gets the old ink; if it then equals the old style, only the ink differed. For
    // example, body to mutedBody just repaints.
    const bool shapeKept = style.inked(m_style.ink) == m_style;
    m_style = style;
    if (shapeKept)
        update();
    else
        changed();
}

QColor Txt::resolvedColor() const
{
    return Kit::color(m_style.ink);
}

void Txt::setAlignment(Qt::Alignment a)
{
    // Vertical flags are dropped, because paintEvent centres the text vertically itself.
    m_alignment = a & Qt::AlignHorizontal_Mask;
    update();
}

void Txt::setMaximumLines(int lines)
{
    // A negative count becomes 0, meaning no limit.
    m_maxLines = std::max(0, lines);
    changed();
}

bool Txt::arabic() const
{
    return Kit::arabic();
}

TypeStyle Txt::style() const
{
    return typeStyle(m_style, arabic());
}

Txt::Laid Txt::layOut(qreal width, QPainter *painter, const QRectF &rect, bool wordsWhole) const
{
    const TypeStyle st = style();
    // A text of a few lines needs no more than those lines can show.
    const QString all = shownText();
    const Qt::LayoutDirection textDir = textDirection();
    Measure *kept = nullptr;
    // Only measuring uses the ring; painting always lays out afresh.
    if (!painter) {
        MeasureKey key {all, st.font, st.lineSpacing, textDir};
        if (key != m_measuredFor) {
            m_measuredFor = std::move(key);
            m_measureCount = 0;
            m_measureNext = 0;
        }
        for (int i = 0; i < m_measureCount; ++i) {
            // A hit needs the exact width and the same wordsWhole flag.
            if (m_measures[size_t(i)].width == width && m_measures[size_t(i)].wordsWhole == wordsWhole)
                return m_measures[size_t(i)].laid;
        }
        // The slot is claimed now and filled at the end. After four measures next is back at 0, so
        // a fifth overwrites the oldest.
        kept = &m_measures[size_t(m_measureNext)];
        m_measureNext = (m_measureNext + 1) % int(m_measures.size());
        m_measureCount = std::min(m_measureCount + 1, int(m_measures.size()));
    }
    // The budget is maxLines × kLineGraphemes graphemes; unlimited text is laid out whole.
    const QString shown
        = m_maxLines > 0 ? TextBudget::fit(all, m_maxLines * TextBudget::kLineGraphemes) : all;
    TextBudget::meter().note(shown.size());
    QTextLayout layout(shown, st.font);
    QTextOption option;
    // Shaped in the text's direction; aligned (absolutely) by the interface's.
    option.setTextDirection(textDir);
    // A word longer than the line breaks inside rather than spilling out of the view.
    option.setWrapMode(width <= 0 ? QTextOption::NoWrap
            : wordsWhole          ? QTextOption::WordWrap
                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), m_alignment));
    layout.setTextOption(option);
    layout.setCacheEnabled(painter != nullptr);

    Laid out;
    const QFontMetricsF fm(st.font);
    qreal y = 0;
    int lines = 0;
    int elideFrom = -1;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Width 0 means unwrapped, so each line gets a width too large to break at.
        line.setLineWidth(width > 0 ? width : 1e6);
        // Line spacing goes between lines, never above the first.
        if (lines > 0)
            y += st.lineSpacing;
        line.setPosition(QPointF(0, y));
        ++lines;
        // When the last allowed line still leaves text after it, its height counts, but it is
        // drawn elided below.
        if (m_maxLines > 0 && lines == m_maxLines && line.textStart() + line.textLength() < shown.size()) {
            elideFrom = line.textStart();
            y += line.height();
            out.naturalWidth = std::max(out.naturalWidth, line.naturalTextWidth());
            break;
        }
        y += line.height();
        out.naturalWidth = std::max(out.naturalWidth, line.naturalTextWidth());
    }
    layout.endLayout();
    // An empty text still takes one line's height, so the view does not collapse.
    if (lines == 0)
        y = fm.height();
    out.size = QSizeF(width > 0 ? width : out.naturalWidth, y);
    if (kept)
        *kept = {width, wordsWhole, out};

    if (painter) {
        painter->setFont(st.font);
        painter->setPen(resolvedColor());
        // The last line is left out when it is elided, and is drawn separately below.
        const int drawn = elideFrom >= 0 ? layout.lineCount() - 1 : layout.lineCount();
        for (int i = 0; i < drawn; ++i)
            layout.lineAt(i).draw(painter, rect.topLeft());
        if (elideFrom >= 0) {
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            // The rest from that line's start, with whitespace collapsed to one line, elided to
            // the width.
            const QString rest = shown.mid(elideFrom).simplified();
            const QString elided = UserTexts::elided(rest, fm, width);
            const QRectF lineRect(rect.left(), rect.top() + last.y(), width, last.height());
            QTextOption lineOption(
                QStyle::visualAlignment(layoutDirection(), m_alignment) | Qt::AlignVCenter);
            lineOption.setTextDirection(textDir);
            lineOption.setWrapMode(QTextOption::NoWrap);
            painter->drawText(lineRect, elided, lineOption);
        }
    }
    return out;
}

QSize Txt::sizeHint() const
{
    // Width 0 lays the text out unwrapped, giving its natural width.
    const Laid l = layOut(0);
    return QSize(int(std::ceil(l.naturalWidth)), int(std::ceil(l.size.height())));
}

QSize Txt::minimumSizeHint() const
{
    // Wrapped one word to a line: as narrow as the longest word.
    const Laid l = layOut(1, nullptr, {}, true);
    // Capped at the preferred width; height 0 because heightForWidth supplies the height.
    return QSize(int(std::ceil(std::min(l.naturalWidth, qreal(sizeHint().width())))), 0);
}

int Txt::heightForWidth(int width) const
{
    // Widths below 1 become 1, so 0 never turns into the unwrapped case here.
    return int(std::ceil(layOut(std::max(1, width)).size.height()));
}

void Txt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Given more height than the text needs (a row stretches it), the text sits in the middle.
    const qreal needed = layOut(width()).size.height();
    // The first call measures, usually from the ring, and the second paints. For example, a height
    // of 40 with 20 needed gives a top of 10.
    const qreal top = std::max<qreal>(0, (height() - needed) / 2);
    layOut(width(), &p, QRectF(0, top, width(), needed));
}

} // namespace tarnu
