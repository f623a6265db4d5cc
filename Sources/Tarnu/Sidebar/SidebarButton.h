// What the sidebar's painted buttons share: hover with its fade, the ring shown only for keyboard
// focus, Return and Enter clicking, and the hover and focus layers under their content.
#pragma once

#include "Tarnu/Motion/Tween.h"

#include <QAbstractButton>

class QPainter;

namespace tarnu {

class SidebarButton : public QAbstractButton {
    Q_OBJECT

public:
    bool hovered() const { return m_hover; }

protected:
    explicit SidebarButton(QWidget *parent = nullptr);

    // The hover fade's current value, 0 to 1.
    qreal hoverFade() const { return m_hoverFade.value(); }
    // The hover overlay (at `hoverScale` of the fade) and the keyboard-focus ring.
    void paintStates(QPainter &p, const QRectF &box, qreal radius, qreal hoverScale = 1) const;

    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void setHover(bool hover);

    bool m_hover = false;
    bool m_keyboardFocus = false;
    Tween m_hoverFade;
};

} // namespace tarnu
