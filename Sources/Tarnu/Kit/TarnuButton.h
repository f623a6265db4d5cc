// The app's button: a capsule in one of five kinds, regular (32 high) or compact (26 high), with
// a bold label and an optional leading symbol. Pressing dims it and shrinks it a little.
#pragma once

#include <QAbstractButton>

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Motion/Tween.h"
#include "TarnuCore/Tokens.h"

namespace tarnu {

class TarnuButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { primary, soft, quiet, danger, outcome };
    // The keyboard's focus ring, and on a filled button the gap of canvas between ring and fill.
    static constexpr qreal kRingWidth = 2;
    static constexpr qreal kRingGap = 1.5;

    struct Look {
        quint32 ColorScheme::*background; // null: no background (quiet)
        quint32 ColorScheme::*foreground;
    };
    static Look look(Kind kind);
    // 0.45 when disabled; else from 1 (resting) to 0.75 (pressed) as `pressed` goes 0 → 1.
    static qreal opacity(bool enabled, qreal pressed);
    // 1 resting, 0.97 pressed.
    static qreal scale(qreal pressed);

    // `compact`: 26 high with a 13-point label (rows, cards), else 32 and 15.
    enum class Size { regular, compact };

    TarnuButton(const QString &text, Kind kind, Size size, QWidget *parent = nullptr);
    TarnuButton(const QString &text, const QString &symbol, Kind kind, Size size, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    const QString &symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    // The symbol's weight and its gap to the text: semibold and 6 points unless set (the sign-in
    // screen's provider buttons use medium and 8).
    void setSymbolStyle(Symbols::Weight weight, qreal gap);
    Symbols::Weight symbolWeight() const { return m_symbolWeight; }
    qreal symbolGap() const { return m_symbolGap; }

    // The label's point size: 13 compact, else 15 (fixed, not through the type scale).
    const TextStyle &labelStyle() const { return m_compact ? Style::buttonCompact : Style::button; }
    qreal labelSize() const { return labelStyle().pixelSize(); }
    int buttonHeight() const { return m_compact ? 26 : 32; }
    int padding() const { return m_compact ? 10 : 14; }
    // How far the press has gone, 0 to 1 (animated).
    qreal pressProgress() const { return m_press.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void pressChanged();
    qreal labelWidth() const;

    Kind m_kind;
    bool m_compact;
    QString m_symbol;
    Symbols::Weight m_symbolWeight = Symbols::Weight::Semibold;
    qreal m_symbolGap = 6;
    Tween m_press;
    bool m_keyboardFocus = false;
};

} // namespace tarnu
