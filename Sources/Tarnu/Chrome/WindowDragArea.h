// Empty title-bar space that moves the window: a drag moves it, a double click does what the
// desktop's title bars do (as whoever follows the desktop's setting answers). Used as the container
// of a bar's controls, so a press that no control takes falls through to it; a press on a control
// never moves the window.
#pragma once

#include <QPoint>
#include <QWidget>

namespace tarnu {

class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget *parent = nullptr);

    // Pointer travel, in points, after which a press becomes a window move: a plain click moves
    // nothing and leaves the next click free to count as the second of a double click.
    static constexpr int kMoveThreshold = 2;

    // Whether a press is armed and waiting for the pointer to move.
    bool pressed() const { return m_armed; }

    // What a double click does, as the desktop's title bars are set.
    enum class DoubleClick { zoom, minimize, none };
    Q_ENUM(DoubleClick)
    // Sets what answers that, asked at each double click (the application sets its follower of
    // the desktop's setting). Without an answer a double click zooms.
    static void setDoubleClickAction(DoubleClick (*answer)());

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    bool m_armed = false;
    bool m_movingByHand = false; // the window manager could not take the move
    QPoint m_pressGlobal;
    QPoint m_windowOrigin;
};

} // namespace tarnu
