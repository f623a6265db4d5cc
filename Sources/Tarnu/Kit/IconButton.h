// The toolbar button of the whole app: one symbol in a square, with hover, press and active
// backgrounds, a tooltip of its help text and shortcut, and that help as its accessible name.
#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>

#include "Tarnu/Motion/Tween.h"

namespace tarnu {

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        qreal side = 0; // the square's side
        bool active = false; // drawn pressed in (a toggle that is on)
    };
    IconButton(const QString &symbol, const std::optional<QString> &help,
        const std::optional<QString> &shortcut, Options options, std::function<void()> action = {},
        QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    const std::optional<QString> &help() const { return m_help; }
    void setHelp(const std::optional<QString> &help);
    const std::optional<QString> &shortcut() const { return m_shortcut; }
    void setShortcut(const std::optional<QString> &shortcut);
    bool active() const { return m_active; }
    void setActive(bool active);
    qreal side() const { return m_size; }
    bool hovered() const { return m_hover; }
    // How much of the button shows, 0 … 1: its background and symbol fade together; the
    // keyboard's ring always shows whole, so that the keyboard is never lost on a faded button.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    // The symbol's point size: 0.46 × the side.
    qreal symbolSize() const { return m_size * 0.46; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void updateTip();

    QString m_symbol;
    std::optional<QString> m_help;
    std::optional<QString> m_shortcut;
    qreal m_size;
    qreal m_opacity = 1;
    bool m_active;
    bool m_hover = false;
    bool m_keyboardFocus = false;
    Tween m_hoverFade;
};

} // namespace tarnu
