/*
 * Turns a timer block's record into a minutes:seconds count and keeps it current. The Timer
 * functions read the content: counting decides whether the value moves with time, remainingSeconds
 * picks where the seconds come from, and format renders them. TimerCount draws that text in
 * fixed-width digit cells from glyphs cached per font, repainting only the cells that changed.
 * TimerBody owns the title and the count, reads wall time from its Clock, and keeps a
 * once-a-second tick only while the count is running and visible. setBlock, show and paint wake
 * the tick; hide, destruction and an off-screen tick put it to sleep.
 */
#include "Tarnu/Blocks/TimerBody.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Member.h"

#include <QDateTime>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace tarnu {

namespace {

// Used when the content has no usable time field, so such a timer shows 5:00.
constexpr double kDefaultSeconds = 300;

} // namespace

namespace Timer {

bool counting(const JSON &content)
{
    // A "running" status without a numeric endsAt does not count; it falls back to the stored
    // remainingMs or durationMs.
    return Records::textIs(content, "status", u"running") && Records::number(content, "endsAt").has_value();
}

double remainingSeconds(const JSON &content, double nowMs)
{
    double seconds = kDefaultSeconds;
    // Example: running with endsAt 90500 ms after nowMs gives 90.5 seconds, which format shows as
    // 1:30.
    if (counting(content))
        seconds = (*Records::number(content, "endsAt") - nowMs) / 1000;
    else if (const auto remaining = Records::number(content, "remainingMs"))
        seconds = *remaining / 1000;
    else if (const auto duration = Records::number(content, "durationMs"))
        seconds = *duration / 1000;
    // A running timer past its end gives a negative value, and bad numbers give NaN or infinity;
    // all of these read as 0.
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    return seconds;
}

QString format(double seconds)
{
    // Beyond the 64-bit range no whole number of seconds stands for the time: shown as over.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds >= 9.2e18)
        return QStringLiteral("0:00");
    // Truncated, not rounded: 59.9 seconds shows 0:59, and 3725 seconds shows 62:05.
    const qint64 s = qint64(std::trunc(seconds));
    return QString::asprintf("%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
}

} // namespace Timer

// ---- TimerCount --------------------------------------------------------------------------------

TimerCount::TimerCount(QWidget *parent)
    : QWidget(parent)
{
    // Fixed left to right so that minutes stay before seconds in right-to-left interfaces.
    setLayoutDirection(Qt::LeftToRight);
    Accessible::setRole(this, QAccessible::StaticText);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    Kit::follow(this);
}

const TimerCount::Glyphs &TimerCount::glyphs() const
{
    // The face changes with the bundled fonts and the language: the glyphs are laid out again then.
    const QFont font = tarnu::font(Style::timerCount);
    // A font change builds a fresh Glyphs, which also drops every glyph cached for the old face.
    if (!m_glyphs || m_glyphs->font != font) {
        Glyphs glyphs;
        glyphs.font = font;
        const QFontMetricsF fm(font);
        glyphs.ascent = fm.ascent();
        glyphs.height = fm.height();
        // Every digit gets the widest digit's advance, so changing digits never shifts their
        // neighbours.
        for (char c = '0'; c <= '9'; ++c)
            glyphs.cell = std::max(glyphs.cell, fm.horizontalAdvance(QLatin1Char(c)));
        m_glyphs = std::move(glyphs);
    }
    return *m_glyphs;
}

const TimerCount::Glyphs::Glyph &TimerCount::glyph(QChar c) const
{
    // The cache is mutable, so const painting and sizing code can still fill it.
    Glyphs &glyphs = const_cast<Glyphs &>(this->glyphs());
    auto it = glyphs.chars.find(c);
    if (it == glyphs.chars.end()) {
        Glyphs::Glyph made;
        made.text = QStaticText(QString(c));
        made.text.setTextFormat(Qt::PlainText);
        made.text.setPerformanceHint(QStaticText::AggressiveCaching);
        made.text.prepare(QTransform(), glyphs.font);
        made.advance = QFontMetricsF(glyphs.font).horizontalAdvance(c);
        // Glyphs are made lazily, the first time a character such as ':' is drawn.
        it = glyphs.chars.insert(c, made);
    }
    return *it;
}

qreal TimerCount::cellWidth(QChar c) const
{
    return c.isDigit() ? glyphs().cell : glyph(c).advance;
}

void TimerCount::setText(const QString &text)
{
    if (text == m_text)
        return;
    const QString was = std::exchange(m_text, text);
    setAccessibleName(text);
    // A length change, for example "10:00" to "9:59", moves every cell, so the size is recomputed
    // and everything is repainted.
    if (text.size() != was.size()) {
        updateGeometry();
        update();
        return;
    }
    // Cells keep their places while the length stays: only the changed ones are drawn again.
    QRectF changed;
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qreal w = cellWidth(text.at(i));
        // Example: "1:30" to "1:29" marks only the last two cells.
        if (text.at(i) != was.at(i) || w != cellWidth(was.at(i)))
            changed |= QRectF(x, 0, w, height());
        x += w;
    }
    if (!changed.isEmpty())
        update(changed.toAlignedRect().adjusted(-1, 0, 1, 0));
}

QSize TimerCount::sizeHint() const
{
    qreal w = 0;
    for (QChar c : m_text)
        w += cellWidth(c);
    return {int(std::ceil(w)), int(std::ceil(glyphs().height))};
}

void TimerCount::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Glyphs &glyphs = this->glyphs();
    p.setFont(glyphs.font);
    p.setPen(Kit::color(Style::timerCount.ink));
    const QRectF dirty = e->rect();
    qreal x = 0;
    for (QChar c : m_text) {
        const qreal advance = cellWidth(c);
        // The same one-pixel slack as setText, so every cell touching the dirty rectangle is
        // drawn.
        if (x < dirty.right() + 1 && x + advance > dirty.left() - 1) {
            // Each character centred in its cell, drawn on its own so that nothing reorders it.
            const Glyphs::Glyph &own = glyph(c);
            // Centred in the cell: a narrow "1" is shifted right by half of (cell minus its own
            // advance).
            p.drawStaticText(QPointF(x + (advance - own.advance) / 2, 0), own.text);
        }
        x += advance;
    }
}

// ---- TimerBody ---------------------------------------------------------------------------------

TimerBody::TimerBody(const JSON &block, std::shared_ptr<Clock> clock, QWidget *parent)
    : BlockBody(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_title = new Txt(QString(), Style::label, this);
    m_count = new TimerCount(this);
    layout->addWidget(m_title);
    layout->addWidget(m_count);
    // Needs the count already in the layout, since the alignment is set on its layout item.
    placeCount();
    setBlock(block);
}

TimerBody::~TimerBody()
{
    // Cancels the pending tick so that nothing stays scheduled for this body.
    sleep();
}

void TimerBody::setBlock(const JSON &block)
{
    m_block = block;
    const JSON content = Block::content(block);
    const QString title = Block::text(content, "title");
    m_title->setUserText(title);
    m_title->setVisible(!title.isEmpty());
    // A new record starts a new schedule from this moment.
    sleep();
    redraw();
    wake();
}

QString TimerBody::countText() const
{
    return m_count->text();
}

void TimerBody::redraw()
{
    m_count->setText(Timer::format(
        Timer::remainingSeconds(Block::content(m_block), double(m_clock->wallNow().toMSecsSinceEpoch()))));
}

bool TimerBody::onScreen() const
{
    const QWidget *top = window();
    // A minimised window or an empty visible region (scrolled out of view) counts as off screen.
    return isVisible() && top && !top->isMinimized() && !visibleRegion().isEmpty();
}

void TimerBody::wake()
{
    // Only a running count changes; the others show the same value at every tick.
    if (!ticking() && Timer::counting(Block::content(m_block)) && isVisible())
        m_tick = m_clock->every(1.0, this, [this] { tick(); });
}

void TimerBody::sleep()
{
    m_clock->cancel(m_tick);
    m_tick = 0;
}

void TimerBody::tick()
{
    if (!onScreen()) {
        // Hidden, scrolled away or minimised: sleep until the next paint.
        sleep();
        return;
    }
    // Still on screen: the count is read again against the clock's wall time.
    redraw();
}

void TimerBody::placeCount()
{
    // The count reads left to right in every language but stands at the interface's leading edge.
    layout()->setAlignment(
        m_count, Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

void TimerBody::changeEvent(QEvent *e)
{
    // The count's side follows the interface direction, so a direction change places it again.
    if (e->type() == QEvent::LayoutDirectionChange)
        placeCount();
    BlockBody::changeEvent(e);
}

void TimerBody::showEvent(QShowEvent *e)
{
    BlockBody::showEvent(e);
    // While hidden no tick ran, so the count may be stale; it is brought up to date before ticking
    // resumes.
    redraw();
    wake();
}

void TimerBody::hideEvent(QHideEvent *e)
{
    // Hidden bodies tick no more; showEvent or paintEvent starts the tick again.
    sleep();
    BlockBody::hideEvent(e);
}

void TimerBody::paintEvent(QPaintEvent *e)
{
    // Painted again after a sleep (scrolled back, window restored): bring the count up to date.
    if (!ticking() && Timer::counting(Block::content(m_block))) {
        // A tick that found the body off screen stopped itself, so this paint restarts it.
        redraw();
        wake();
    }
    BlockBody::paintEvent(e);
}

} // namespace tarnu
