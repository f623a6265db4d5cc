// The body of a timer: an optional title and a large minutes-and-seconds count. A running timer
// counts down to its end, redrawn once a second while it is on screen; an idle client whose
// timer is hidden, scrolled away or in a minimised window is not woken.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"

#include <QTimer>

#include <functional>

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
// still as they change.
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
    QFont font() const;
    qreal cell() const;
    QString m_text;
};

class TimerBody final : public BlockBody {
    Q_OBJECT
public:
    using Now = std::function<double()>; // milliseconds since 1970

    explicit TimerBody(const JSON &block, QWidget *parent = nullptr);
    void setBlock(const JSON &block) override;

    // The clock the count is read against (the system's unless set).
    void setNow(Now now);
    Txt *titleView() const { return m_title; }
    QString countText() const;
    // Whether the once-a-second redraw is running now.
    bool ticking() const { return m_tick.isActive(); }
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
    bool onScreen() const;

    JSON m_block;
    Now m_now;
    QTimer m_tick;
    Txt *m_title;
    TimerCount *m_count;
};

} // namespace tarnu
