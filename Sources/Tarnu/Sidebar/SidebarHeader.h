// The header of a sidebar section: its title and a chevron that open and close the section, and
// a trailing control that shows only while the header is hovered or the keyboard is on it (and
// stays clickable meanwhile).
#pragma once

#include "Tarnu/Motion/Tween.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;

namespace tarnu {

class SidebarHeader : public QWidget {
    Q_OBJECT

public:
    // `onToggle` receives the new state when the title is clicked; without it the header is
    // bound to a constant and clicking changes nothing. `trailing` (may be null) becomes a child.
    enum class State { closed, open };

    SidebarHeader(const QString &title, State state, std::function<void(bool)> onToggle, QWidget *trailing,
        QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    bool isOpen() const { return m_open; }
    // From code: never calls `onToggle`.
    void setOpen(bool open);
    bool hovered() const { return m_hover; }
    // Whether the chevron and the trailing control show: hovered, or the keyboard on either button.
    bool revealed() const { return m_hover || m_keyboard; }
    QWidget *trailing() const { return m_trailing; }
    QAbstractButton *toggleButton() const { return m_button; }

    // The title as shown: upper-cased except in Arabic, which has no case.
    static QString shownTitle(const QString &title, bool arabic);
    // The chevron's turn in degrees: 0 open; closed, it points to the trailing side.
    static qreal chevronAngle(bool open, bool arabic);
    // The trailing control's opacity: fully there while hovered, all but invisible otherwise.
    static constexpr qreal kHiddenOpacity = 0.0001;
    qreal trailingOpacity() const;

    static constexpr int kHeight = 26;
    static constexpr int kSpaceAbove = 14;

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    class Toggle;
    void setHover(bool hover);
    void reveal();
    void applyOpacity();
    void announceOpen();

    QString m_title;
    bool m_open;
    std::function<void(bool)> m_onToggle;
    QAbstractButton *m_button = nullptr;
    QPointer<QWidget> m_trailing;
    QGraphicsOpacityEffect *m_trailingEffect = nullptr;
    bool m_hover = false;
    bool m_keyboard = false; // Tab put the focus on the toggle or the trailing control
    Tween m_hoverFade;
};

} // namespace tarnu
