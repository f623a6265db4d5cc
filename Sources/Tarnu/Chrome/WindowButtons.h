// The frameless main window's own close, minimise and zoom buttons, drawn in the 66-point room
// that top bars keep free on the window's leading side. The space between the buttons is title
// bar: it drags the window and answers a double click.
#pragma once

#include <QAbstractButton>
#include <QPointer>

#include "Tarnu/Chrome/WindowDragArea.h"
#include "Tarnu/Motion/Tween.h"

namespace tarnu {

class WindowActions;

class WindowButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { close, minimize, zoom };

    WindowButton(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool hovered() const { return m_hover; }

    static constexpr qreal kDiameter = 16;
    static constexpr int kSide = 20; // the hit square around the circle

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    Kind m_kind;
    bool m_hover = false;
    Tween m_hoverFade;
};

class WindowButtons final : public WindowDragArea {
    Q_OBJECT
public:
    explicit WindowButtons(QWidget *parent = nullptr);

    WindowButton *closeButton() const { return m_close; }
    WindowButton *minimizeButton() const { return m_minimize; }
    WindowButton *zoomButton() const { return m_zoom; }

    // The buttons act on this object's window through these actions instead of the current ones
    // (the gallery's preview); nullptr goes back to WindowActions::current().
    void setActions(WindowActions *actions) { m_actions = actions; }

    // The room's size: 66 × 52 points.
    static QSize roomSize();
    // Places the room in the leading top corner of its parent.
    void place();

    QSize sizeHint() const override { return roomSize(); }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    WindowActions *actions() const;
    void watchParent();

    WindowButton *m_close;
    WindowButton *m_minimize;
    WindowButton *m_zoom;
    WindowActions *m_actions = nullptr;
    QPointer<QWidget> m_watched;
};

} // namespace tarnu
