// The text area inside a TarnuField: borderless, transparent, in the app's font, with a caret in
// the accent colour. One line (Return submits, line breaks become spaces) or several that wrap
// (Return submits, Shift+Return breaks the line).
#pragma once

#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

namespace tarnu {

class FieldEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    FieldEditor(bool multiLine, QWidget *parent = nullptr);

    bool multiLine() const { return m_multiLine; }

    // Runs on Return (and Enter) without Shift in a multi-line editor, with or without it in a
    // single-line one.
    void setOnSubmit(std::function<void()> f) { m_onSubmit = std::move(f); }
    // Runs after every resize, once the text has been laid out at the new width.
    void setOnResized(std::function<void()> f) { m_onResized = std::move(f); }

    // The caret is drawn in this colour (the field's tint).
    void setCaretColor(const QColor &c);
    bool caretShown() const { return m_caretOn && hasFocus(); }

    // The number of lines the text takes at the present width, counting no further than `cap + 1`.
    int visualLines(int cap) const;
    // The height of one line of text.
    qreal lineHeight() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void restartBlink();
    void blink();

    bool m_multiLine;
    std::function<void()> m_onSubmit;
    std::function<void()> m_onResized;
    QColor m_caretColor;
    QTimer m_blink;
    bool m_caretOn = true;
    QRect m_caretRect;
};

} // namespace tarnu
