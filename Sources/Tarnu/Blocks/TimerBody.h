// The body of a timer: an optional title and a large minutes-and-seconds count. A running timer
// counts down to its end, redrawn once a second while it is on screen; an idle client whose
// timer is hidden, scrolled away or in a minimised window is not woken.
#pragma once

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Blocks/BlockBody.h"

#include <QHash>
#include <QStaticText>

#include <memory>
#include <optional>

namespace tarnu {

class Txt;

namespace Timer {

// The seconds left at `nowMs` (milliseconds since 1970): a running timer's "endsAt", else
// "remainingMs", else "durationMs", else five minutes. Never negative.
double remainingSeconds(const JSON &content, double nowMs);
// Whether the count changes with time ("running" with a numeric "endsAt").
bool counting(const JSON &content);
// "%d:%02d" of the whole seconds, minutes not carried into hours. Times that are negative, not
// finite or beyond any whole number of seconds show 0:00.
QString format(double seconds);

} // namespace Timer

// The count in cells of one width, left to right in every language, so that the digits stand
// still as they change. A tick redraws only the cells whose characters changed, from glyphs laid
// out once for the face.
class TimerCount final : public QWidget {
    Q_OBJECT
public:
    explicit TimerCount(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // The characters of a count laid out in the count's face, kept until the face changes.
    struct Glyphs {
        QFont font;
        qreal cell = 0; // the widest digit's advance, every digit's cell
        qreal ascent = 0;
        qreal height = 0;
        struct Glyph {
            QStaticText text;
            qreal advance = 0; // the character's own advance
        };
        QHash<QChar, Glyph> chars;
    };
    const Glyphs &glyphs() const;
    const Glyphs::Glyph &glyph(QChar c) const;
    // The width of the cell of `c`: the digits' common cell, else the character's own advance.
    qreal cellWidth(QChar c) const;

    QString m_text;
    mutable std::optional<Glyphs> m_glyphs;
};

class TimerBody final : public BlockBody {
    Q_OBJECT
public:
    // The count is read against `clock`'s wall time and redrawn on its timers (the real clock
    // when null).
    explicit TimerBody(const JSON &block, std::shared_ptr<Clock> clock = nullptr, QWidget *parent = nullptr);
    ~TimerBody() override;
    void setBlock(const JSON &block) override;
    Txt *titleView() const { return m_title; }
    QString countText() const;
    // Whether the once-a-second redraw is running now.
    bool ticking() const { return m_tick != 0 && m_clock->isPending(m_tick); }
    // One tick of the redraw (the timer's timeout).
    void tick();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void placeCount();
    void redraw();
    void wake();
    void sleep();
    bool onScreen() const;

    JSON m_block;
    std::shared_ptr<Clock> m_clock;
    Clock::Handle m_tick = 0; // the once-a-second redraw while it runs

    Txt *m_title;
    TimerCount *m_count;
};

} // namespace tarnu
