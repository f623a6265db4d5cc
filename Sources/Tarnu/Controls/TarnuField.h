// The app's one text-entry control: an optional leading symbol, the text in the app's font, an
// optional clear button, a rounded background that lightens when focused, a thin accent border and
// a focus ring just outside. One line, or several that grow with the text up to 8 lines.
#pragma once

#include "TarnuCore/Tokens.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "Tarnu/Controls/FocusLink.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Motion/Animate.h"
#include "Tarnu/Motion/Tween.h"

namespace tarnu {

class FieldEditor;
class FieldLine;
class FocusRing;

// The clear button: an "xmark.circle.fill" that fades in and out, at the size and in the ink of a
// field's symbol style (Style::fieldSymbol, Style::paletteClear).
class FieldClearButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit FieldClearButton(const TextStyle &symbol, QWidget *parent = nullptr);
    qreal opacity() const { return m_fade.value(); }
    // Fades in (shown), or out and then hides; at once with Animate::No.
    void appear(bool shown, Animate animated = Animate::Yes);
    bool appearing() const { return m_fade.target() > 0; }
    // Runs once a fade-out has ended and the button is hidden.
    void setOnHidden(std::function<void()> f) { m_onHidden = std::move(f); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TextStyle m_symbol;
    Tween m_fade;
    std::function<void()> m_onHidden;
};

class TarnuField final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    static constexpr int kMaxGrowLines = 8;
    static constexpr int kPadding = 10;
    static constexpr int kMultiLinePadding = 8; // above and below a multi-line field
    static constexpr int kSpacing = 7;

    struct Options {
        std::optional<QString> symbol = std::nullopt; // drawn at the leading edge
        // What the text is set in; the symbol and the clear button follow it (Style::fieldSymbol).
        TextStyle style = Style::field;
        qreal height = 0; // the least height
        // 1 for a single line, more for a field that starts that many lines high and grows to 8
        // (or keeps `lines` when above 8).
        int lines = 1;
        bool clearable = false; // a clear button while there is text
    };

    // `placeholder` is already localised.
    TarnuField(const QString &placeholder, Options options, FocusLink focus,
        std::function<void()> onSubmit = {}, QWidget *parent = nullptr);
    ~TarnuField() override;

    QString text() const;
    // From code: `textEdited` is not sent, and an unchanged text keeps the caret where it is.
    void setText(const QString &text);
    void setOnSubmit(std::function<void()> f) { m_onSubmit = std::move(f); }
    // The placeholder, already localised: screens set it again when the language changes.
    void setPlaceholder(const QString &placeholder);
    QString placeholder() const { return m_placeholder; }

    // Focused as the focus link says (not as the keyboard says): what every focused look reads.
    bool isFocused() const;
    // The focused look's progress, 0 … 1.
    qreal focusAmount() const { return m_look.value(); }

    int lines() const { return m_lines; }
    bool multiLine() const { return m_lines >= 2; }
    // Lines of text the field is high now.
    int shownLines() const { return m_shownLines; }

    // The widget that takes the keyboard: a line edit for one line, a plain-text edit for more.
    QWidget *editor() const { return m_editor; }
    FieldClearButton *clearButton() const { return m_clear; }
    FocusRing *focusRing() const;
    // Where the symbol is drawn; empty without one.
    QRectF symbolRect() const { return m_symbolRect; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Any change of the text, from the user or from code.
    void textChanged(const QString &text);
    // A change by the user: typing, pasting, the clear button.
    void textEdited(const QString &text);
    // Return was pressed (after `onSubmit` ran).
    void submitted();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void editorTextChanged();
    void linkChanged();
    void writeLink(bool focused);
    void refreshLook();
    void refreshClear();
    void recount();
    void relayout();
    void applyColors();
    qreal lineHeight() const;
    int fieldHeight() const;

    QString m_placeholder;
    std::optional<QString> m_symbol;
    TextStyle m_style;
    qreal m_size;
    qreal m_symbolSize; // the leading symbol's
    qreal m_height;
    int m_lines;
    bool m_clearable;
    FocusLink m_focus;
    std::function<void()> m_onSubmit;
    bool m_ownFocus = false;

    QWidget *m_editor;
    FieldLine *m_line = nullptr;
    FieldEditor *m_multi = nullptr;
    FieldClearButton *m_clear = nullptr;
    QPointer<FocusRing> m_ring;
    QString m_lastText;
    bool m_settingText = false;
    int m_shownLines = 1;
    bool m_lastFocused = false;
    QRectF m_symbolRect;
    Tween m_look;
};

} // namespace tarnu
