/*
 * A shared FieldCaret and two editors that use it. FieldCaret owns the blink timer and the strip
 * last painted on its area. Each editor restarts it on focus, cursor moves and text changes, stops
 * it on focus-out, and calls paint after drawing its text. The native caret is hidden by a
 * zero-width style metric in the line edit and a zero cursor width in the plain-text edit.
 * returnKey sorts Return once; each editor maps the result to its submit hook, a line break or
 * passing the key on.
 */
#include "Tarnu/Controls/FieldEditors.h"

#include "Tarnu/Kit/Environment.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextLayout>
#include <QValidator>

#include <cmath>

namespace tarnu {

namespace {

// The line edit draws no caret of its own; FieldCaret draws it in the tint.
class NoCaretStyle final : public QProxyStyle {
public:
    // Only the caret width changes; every other metric comes from the wrapped style.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QStyle *noCaretStyle()
{
    // One for the run, following the application's style; never deleted while widgets use it.
    static QStyle *const style = [] {
        auto *s = new NoCaretStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

namespace {

class OneLineValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Rewrites the proposed text in place and always accepts, so a pasted "a\nb" is held as "a
        // b" instead of being refused.
        input = FieldLine::oneLine(input);
        return Acceptable;
    }
};

// What Return does in a field: true when the key was taken.
enum class ReturnKey { submit, lineBreak, pass, other };

// Return with Control, Alt or Meta goes to the window, and Enter counts like Return. Shift gives a
// break only when multiLine; otherwise Return submits.
ReturnKey returnKey(const QKeyEvent *e, bool multiLine)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return ReturnKey::other;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return ReturnKey::pass; // the window's commands
    if (multiLine && (mods & Qt::ShiftModifier))
        return ReturnKey::lineBreak;
    return ReturnKey::submit;
}

} // namespace

// ── Caret ───────────────────────────────────────────────────────────────────────────────────

FieldCaret::FieldCaret(QWidget *area)
    : QObject(area)
    , m_area(area)
{
    connect(&m_timer, &QTimer::timeout, this, &FieldCaret::blink);
}

void FieldCaret::setColor(const QColor &c)
{
    m_color = c;
    m_area->update(m_last);
}

// Each toggle takes half the flash time, so a 1000 ms flash shows the bar 500 ms and hides it 500
// ms. A flash of zero or less keeps it lit with no timer.
void FieldCaret::restart(bool focused)
{
    m_focused = focused;
    m_on = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (focused && flash > 0)
        m_timer.start(flash / 2);
    else
        m_timer.stop();
    // Repaints where the bar was last drawn; the next paint records its new place.
    m_area->update(m_last);
}

void FieldCaret::stop()
{
    m_focused = false;
    m_timer.stop();
    m_area->update(m_last);
}

void FieldCaret::blink()
{
    m_on = !m_on;
    m_area->update(m_last);
}

void FieldCaret::paint(QPainter &p, const QRect &cursor)
{
    // Kept inside the area at its far edge.
    const int x = std::max(0, std::min(cursor.x(), m_area->width() - kWidth));
    // Recorded whether or not the bar shows, so a later toggle repaints the right strip; it
    // reaches one pixel past the bar on each side.
    m_last = QRect(x - 1, cursor.y(), kWidth + 2, cursor.height());
    if (shown())
        p.fillRect(QRect(x, cursor.y(), kWidth, cursor.height()), m_color);
}

void FieldCaret::paintInLine(QPainter &p, const QRect &lineCursor)
{
    // Uses the middle of the line edit's cursor rectangle: a rectangle at x 40, 10 wide, puts the
    // bar at x 45.
    paint(p, QRect(lineCursor.x() + lineCursor.width() / 2, lineCursor.y(), 0, lineCursor.height()));
}

// ── One line ────────────────────────────────────────────────────────────────────────────────

FieldLine::FieldLine(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyle(noCaretStyle());
    m_caret = new FieldCaret(this);
    // Both signals pass the real focus state, so an edit made without the keyboard does not start
    // the blinking.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { m_caret->restart(hasFocus()); });
    connect(this, &QLineEdit::textChanged, this, [this] { m_caret->restart(hasFocus()); });
    // Pasted or dropped lines join into one before the text changes.
    setValidator(new OneLineValidator(this));
}

QString FieldLine::oneLine(QString text)
{
    // CRLF goes first so it becomes one space: "a\r\nb" gives "a b", not two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u' ';
    }
    return text;
}

void FieldLine::keyPressEvent(QKeyEvent *e)
{
    // With multiLine false, Shift+Return submits too, and lineBreak never comes back.
    switch (returnKey(e, false)) {
    case ReturnKey::submit:
        // Taken here, so it never goes on to a default button behind the field.
        e->accept();
        if (m_hooks.submit)
            m_hooks.submit();
        return;
    case ReturnKey::pass:
        e->ignore();
        return;
    case ReturnKey::lineBreak:
    case ReturnKey::other:
        break;
    }
    QLineEdit::keyPressEvent(e);
}

void FieldLine::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    if (!hasFocus())
        return;
    QPainter p(this);
    m_caret->paintInLine(p, cursorRect());
}

void FieldLine::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    m_caret->restart(true);
}

void FieldLine::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    m_caret->stop();
}

// ── Several lines ───────────────────────────────────────────────────────────────────────────

FieldEditor::FieldEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setCursorWidth(0);
    // Set here too, so the font follows m_textStyle even when setTextStyle is never called.
    setFont(tarnu::font(m_textStyle));
    // The caret paints on the viewport, where the text is drawn, so it is clamped to the
    // viewport's width.
    m_caret = new FieldCaret(viewport());
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { m_caret->restart(hasFocus()); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] { m_caret->restart(hasFocus()); });
}

void FieldEditor::setTextStyle(const TextStyle &style)
{
    m_textStyle = style;
    setFont(tarnu::font(style));
}

int FieldEditor::visualLines(int cap) const
{
    const QTextDocument *doc = document();
    auto *layout = doc->documentLayout();
    int lines = 0;
    // Counting stops after the first block that takes the total above cap: cap 3 and blocks of 2
    // and 4 lines give 6. An empty document counts as one line.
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
    if (first.isValid()) {
        // The first block's height over its line count. With no laid-out first block, the text
        // style's line spacing is used instead.
        const QRectF r = document()->documentLayout()->blockBoundingRect(first);
        const int n = first.layout()->lineCount();
        if (n > 0 && r.height() > 0)
            return r.height() / n;
    }
    return tarnu::metrics(m_textStyle).lineSpacing();
}

void FieldEditor::keyPressEvent(QKeyEvent *e)
{
    switch (returnKey(e, true)) {
    case ReturnKey::submit:
        e->accept();
        if (m_hooks.submit)
            m_hooks.submit();
        return;
    case ReturnKey::lineBreak:
        // Inserts a newline at the cursor and scrolls it into view; the base class's own Return
        // handling is never reached.
        textCursor().insertText(QStringLiteral("\n"));
        ensureCursorVisible();
        e->accept();
        return;
    case ReturnKey::pass:
        e->ignore();
        return;
    case ReturnKey::other:
        break;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void FieldEditor::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    if (m_hooks.resized)
        m_hooks.resized();
}

void FieldEditor::paintEvent(QPaintEvent *e)
{
    QPlainTextEdit::paintEvent(e);
    // No caret without focus or for read-only text; otherwise the caret's shown() decides whether
    // the bar appears in this blink.
    if (!hasFocus() || isReadOnly())
        return;
    QPainter p(viewport());
    m_caret->paint(p, cursorRect());
}

void FieldEditor::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    m_caret->restart(true);
}

void FieldEditor::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    m_caret->stop();
}

void applyFieldColors(QWidget *editor, FieldCaret *caret)
{
    // Base and window are made transparent so nothing is filled behind the text; ink, placeholder,
    // selection and the caret's accent come from the current colours.
    const Colors &c = Kit::colors();
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, c.block(&ColorScheme::ink));
    pal.setColor(QPalette::PlaceholderText, c.block(&ColorScheme::inkFaint));
    pal.setColor(QPalette::Highlight, c.selection());
    pal.setColor(QPalette::HighlightedText, c.block(&ColorScheme::ink));
    editor->setPalette(pal);
    caret->setColor(c.block(&ColorScheme::interactiveAccent));
}

} // namespace tarnu
