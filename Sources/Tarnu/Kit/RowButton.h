// Buttons made of a whole row: the row's own widgets (in a layout set on the button) form the
// label and the entire rectangle takes the click. RowButton fills the row edge to edge with the
// hover and press overlays; QuietRow shows them as a soft rounded background.
#pragma once

#include <QAbstractButton>

#include "Tarnu/Motion/Tween.h"

namespace tarnu {

class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(QWidget *parent = nullptr);

    bool hovered() const { return m_hover; }
    // Corner radius of the background (0: square, edge to edge).
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    RowButton(qreal radius, QWidget *parent);
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void childEvent(QChildEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void setHover(bool hover);

private:
    qreal m_radius = 0;
    bool m_hover = false;
    bool m_keyboardFocus = false;
    Tween m_hoverFade;
};

class QuietRow : public RowButton {
    Q_OBJECT
public:
    // The menu-bar panel passes 8 for its list rows and 6 for its footer rows.
    explicit QuietRow(qreal radius, QWidget *parent = nullptr);
};

} // namespace tarnu
