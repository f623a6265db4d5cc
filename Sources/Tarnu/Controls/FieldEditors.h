// The text areas inside a TarnuField: borderless and transparent, in a named style, with a caret
// in the field's tint. FieldLine is the single-line one (Return submits, line breaks become
// spaces); FieldEditor holds several lines that wrap (Return submits, Shift+Return breaks the line).
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

#include "Tarnu/Kit/TextStyle.h"

class QStyle;

namespace tarnu {

// The caret both editors draw themselves, so that it can take the tint instead of the text colour:
// a 2-point bar that blinks at the desktop's rate while its editor has the keyboard.
class FieldCaret final : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 2;

    // `area` is the widget the caret is painted on (an editor's viewport, or the line edit).
    explicit FieldCaret(QWidget *area);

    void setColor(const QColor &c);
    const QColor &color() const { return m_color; }
    // Shows the caret at once and starts blinking again (after typing or moving it).
    void restart(bool focused);
    void stop();
    bool shown() const { return m_on && m_focused; }
    // Paints the caret at the editor's cursor rectangle.
    void paint(QPainter &p, const QRect &cursor);
    // Paints the caret of a line edit, whose cursor rectangle reaches 5 points to either side of
    // the caret's place: from its left edge the bar would cover the glyph before it.
    void paintInLine(QPainter &p, const QRect &lineCursor);

private:
    void blink();

    QWidget *m_area;
    QColor m_color;
    QTimer m_timer;
    bool m_on = true;
    bool m_focused = false;
    QRect m_last;
};

// The style for a line edit that leaves its caret to a FieldCaret (no caret of its own): set it
// before any style sheet, which then wraps it.
QStyle *noCaretStyle();

// What both editors tell their field.
struct FieldEditorHooks {
    std::function<void()> submit;
    std::function<void()> resized;
};

class FieldLine final : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldLine(QWidget *parent = nullptr);

    void setHooks(FieldEditorHooks hooks) { m_hooks = std::move(hooks); }
    FieldCaret *caret() const { return m_caret; }

    // A text as this line holds it: every kind of line break becomes a space.
    static QString oneLine(QString text);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    FieldEditorHooks m_hooks;
    FieldCaret *m_caret;
};

class FieldEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit FieldEditor(QWidget *parent = nullptr);

    void setHooks(FieldEditorHooks hooks) { m_hooks = std::move(hooks); }
    FieldCaret *caret() const { return m_caret; }
    // The style the text is set in (the field style until told).
    void setTextStyle(const TextStyle &style);

    // The number of lines the text takes at the present width, counting no further than `cap + 1`.
    int visualLines(int cap) const;
    // The height of one line of text.
    qreal lineHeight() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    FieldEditorHooks m_hooks;
    FieldCaret *m_caret;
    TextStyle m_textStyle = Style::field;
};

// A field's text colours in the current appearance: ink on a transparent ground, the faint
// placeholder, the selection, and the accent caret.
void applyFieldColors(QWidget *editor, FieldCaret *caret);

} // namespace tarnu
