// The small shortcut label of menu rows, tooltips and rows ("Ctrl+K"): always left to right, so
// the keys keep their order in Arabic.
#pragma once

#include <QWidget>

namespace tarnu {

class KeyHint : public QWidget {
    Q_OBJECT
public:
    // What the hint is drawn on: the window's surfaces, or the tooltip's dark background.
    enum class Backdrop { surface, dark };

    // `keys` as the design writes them ("⌘K", "⇧⌘N", "esc").
    KeyHint(const QString &keys, Backdrop backdrop = Backdrop::surface, QWidget *parent = nullptr);

    const QString &keys() const { return m_keys; }
    void setKeys(const QString &keys);
    bool onDark() const { return m_onDark; }
    // The text drawn: the keys as pressed on this desktop.
    QString shownText() const;
    QColor textColor() const;
    // Style::keyHint: the desktop's interface font, which the design asks for here.
    QFont textFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_keys;
    bool m_onDark;
};

} // namespace tarnu
