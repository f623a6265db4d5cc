/*
 * A borderless QPlainTextEdit that either wraps several lines or holds one, drawing its own caret.
 * The built-in caret gets zero width, and paintEvent draws a 2-point bar in m_caretColor over the
 * text. A repeating timer toggles m_caretOn. Moves, edits and focus-in restart the caret shown,
 * and focus-out stops it. m_caretRect keeps the strip last drawn, so each change repaints only
 * that strip. Return goes to the submit callback, and pasted text is flattened in one-line mode.
 */
#include "Tarnu/Controls/FieldEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace tarnu {

namespace {

constexpr int kCaretWidth = 2;

// The CRLF pair is replaced first so it yields one space: "a\r\nb" becomes "a b", not "a  b".
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u' ';
    }
    return text;
}

} // namespace

FieldEditor::FieldEditor(bool multiLine, QWidget *parent) : QPlainTextEdit(parent), m_multiLine(multiLine)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setTabChangesFocus(true);
    setLineWrapMode(m_multiLine ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The caret is drawn here, in the tint, instead of in the text colour.
    setCursorWidth(0);
    m_blink.setSingleShot(false);
    connect(&m_blink, &QTimer::timeout, this, &FieldEditor::blink);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &FieldEditor::restartBlink);
    connect(this, &QPlainTextEdit::textChanged, this, &FieldEditor::restartBlink);
}

void FieldEditor::setCaretColor(const QColor &c)
{
    m_caretColor = c;
    viewport()->update();
}

int FieldEditor::visualLines(int cap) const
{
    const QTextDocument *doc = document();
    auto *layout = doc->documentLayout();
    int lines = 0;
    // Counting stops after the first block that takes the total above cap: with cap 3 and blocks
    // of 2 and 4 lines the result is 6. An empty document counts as one line.
    for (QTextBlock b = doc->begin(); b.isValid() && lines <= cap; b = b.next()) {
        if (!b.isVisible())
            continue;
        // Lays the block out at the present width if it is not yet.
        layout->blockBoundingRect(b);
        lines += std::max(1, b.layout()->lineCount());
    }
    return std::max(1, lines);
}

qreal FieldEditor::lineHeight() const
{
    const QTextBlock first = document()->begin();
    // Averages the first block's height over its lines. Without such a block, or with no lines or
    // no height, it falls back to the font's line spacing.
    if (first.isValid()) {
        const QRectF r = document()->documentLayout()->blockBoundingRect(first);
        const int n = first.layout()->lineCount();
        if (n > 0 && r.height() > 0)
            return r.height() / n;
    }
    return QFontMetricsF(font()).lineSpacing();
}

void FieldEditor::keyPressEvent(QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            // Left to the window's commands.
            e->ignore();
            return;
        }
        // Shift+Return breaks the line only in a multi-line editor; in a one-line one it falls
        // through to submit like plain Return.
        if (m_multiLine && (mods & Qt::ShiftModifier)) {
            textCursor().insertText(QStringLiteral("\n"));
            ensureCursorVisible();
            e->accept();
            return;
        }
        e->accept();
        if (m_onSubmit)
            m_onSubmit();
        return;
    }
    if (!m_multiLine) {
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // A one-line field has nowhere to go: the keys serve the list or page around it.
            e->ignore();
            return;
        default:
            break;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void FieldEditor::insertFromMimeData(const QMimeData *source)
{
    // Line breaks are kept in multi-line mode, and non-text data goes to the base class; only
    // one-line text is flattened.
    if (m_multiLine || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertPlainText(oneLine(source->text()));
}

void FieldEditor::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    if (m_onResized)
        m_onResized();
}

void FieldEditor::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    restartBlink();
}

void FieldEditor::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    m_blink.stop();
    viewport()->update(m_caretRect);
}

void FieldEditor::restartBlink()
{
    // Shown at once after every move or edit, so the caret never vanishes while typing.
    m_caretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // Each toggle takes half the flash time: a 1000 ms flash shows the bar 500 ms, hides it 500
    // ms. A flash of zero or less stops the timer with the caret lit.
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2);
    else
        m_blink.stop();
    // The old strip is repainted before the new one is taken, so no bar stays behind where the
    // cursor was.
    viewport()->update(m_caretRect);
    m_caretRect = cursorRect().adjusted(-1, 0, kCaretWidth + 1, 0);
    viewport()->update(m_caretRect);
}

void FieldEditor::blink()
{
    m_caretOn = !m_caretOn;
    viewport()->update(m_caretRect);
}

void FieldEditor::paintEvent(QPaintEvent *e)
{
    QPlainTextEdit::paintEvent(e);
    if (!hasFocus() || !m_caretOn || isReadOnly())
        return;
    QPainter p(viewport());
    const QRect r = cursorRect();
    // Kept inside the text area at its far edge.
    const int x = std::max(0, std::min(r.x(), viewport()->width() - kCaretWidth));
    // With a viewport 200 wide and the cursor at x 200, the bar fills x 198 to 199.
    p.fillRect(QRect(x, r.y(), kCaretWidth, r.height()), m_caretColor);
    // Recorded for the next blink or restart, which repaint only this strip.
    m_caretRect = QRect(x - 1, r.y(), kCaretWidth + 2, r.height());
}

} // namespace tarnu
