// One space in the today page's grid: topic, pin and unread marks, the status strip, its people and
// a caption; a click opens the space, a right click opens the space menu, and the card lifts a
// little while the pointer is over it.
#pragma once

#include "TarnuCore/Tokens.h"

#include <QAbstractButton>
#include <QHash>
#include <QStringList>

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Tween.h"
#include "TarnuCore/JSON/JSON.h"

namespace tarnu {

class AvatarStack;
class SymbolView;
class Txt;

// One capsule per status (the first 24), sharing the width equally, 2 points apart.
class StatusStrip final : public QWidget {
    Q_OBJECT
public:
    explicit StatusStrip(QWidget *parent = nullptr);

    void setStatuses(const QStringList &statuses);
    // The statuses drawn, at most 24.
    const QStringList &shown() const { return m_shown; }
    // Where segment `i` is drawn, in the strip's coordinates (mirrored right to left).
    QRectF segmentRect(int i) const;

    static constexpr int kHeight = 4;
    static constexpr qreal kGap = 2;

    QSize sizeHint() const override { return {0, kHeight}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QStringList m_shown;
};

class SpaceTile final : public QAbstractButton {
    Q_OBJECT
public:
    SpaceTile(const JSON &card, const Objects &objects, QWidget *parent = nullptr);

    // A new card for the same space: only what changed is redrawn; an equal card renews only the
    // caption, which follows the clock. Returns whether the card changed.
    bool setCard(const JSON &card);
    const JSON &card() const { return m_card; }
    // Texts that depend on the language or the clock.
    void refreshTexts();
    // The caption alone, as of now ("5 minutes ago" becomes "6 minutes ago").
    void refreshCaption();

    bool hovered() const { return m_hover; }
    // The space menu opened from this tile is on screen.
    bool menuOpen() const;
    // How far the lift has gone, 0 at rest to 1 while the pointer is over the tile (animated).
    qreal lift() const { return m_lift.value(); }
    // The card inside the widget at rest; the lift scales it about its centre.
    QRectF cardRect() const;

    static constexpr qreal kMinHeight = 108;
    static constexpr qreal kPadding = 16;
    static constexpr qreal kLiftScale = 1.005;
    // Room around the card for the lift's growth; the grid lays the tile out this much bigger.
    static constexpr int kOutset = 2;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The lift moved: the grid redraws the shadow under the tile.
    void lifted();

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    void setHover(bool hover);
    void open();

    // The suites read the tile's two texts through it (Tests/Support).
    friend struct SpaceTileProbe;

    Objects m_objects;
    JSON m_card;
    bool m_hover = false;
    bool m_keyboardFocus = false;
    bool m_menuOpened = false; // the last menu opened came from this tile, and has not closed
    Tween m_lift;
    Txt *m_title = nullptr;
    SymbolView *m_pin = nullptr;
    QWidget *m_dot = nullptr;
    StatusStrip *m_strip = nullptr;
    AvatarStack *m_people = nullptr;
    Txt *m_caption = nullptr;
    bool m_captionFollowsClock = true; // a relative time; a count of decided ideas does not move
    // Heights by width: layouts ask for several widths in one pass, and again at every update.
    mutable QHash<int, int> m_heights;
};

} // namespace tarnu
