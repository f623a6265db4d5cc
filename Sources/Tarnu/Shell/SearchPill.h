// The search field look-alike in the top bar of the main window's pages: a magnifying glass, the
// word for search and the Ctrl+K hint. A click opens the command palette.
#pragma once

#include <QAbstractButton>

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Tween.h"

namespace tarnu {

class KeyHint;
class Prefs;
class Router;

class SearchPill final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 210;
    static constexpr int kHeight = 28;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kInset = 10;
    static constexpr qreal kSpacing = 7;
    static constexpr qreal kSymbolSize = 11.5;

    // Opens the palette through `router`; its texts are in `prefs`' language.
    SearchPill(QWidget *parent, Required<Router> router, Required<Prefs> prefs);

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The fill and the ink as drawn now, between resting and hovered as the hover fades.
    QColor backgroundColor() const;
    QColor foregroundColor() const;
    void setHover(bool hover);
    void placeHint();

    // The suites read the hover fade, the colours and the key hint through it (Tests/Support).
    friend struct SearchPillProbe;

    Required<Router> m_router;
    Required<Prefs> m_prefs;
    KeyHint *m_hint;
    bool m_hover = false;
    bool m_keyboardFocus = false;
    Tween m_hoverFade;
};

} // namespace tarnu
