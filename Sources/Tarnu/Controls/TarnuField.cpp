#include "Tarnu/Controls/TarnuField.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/FocusRing.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace tarnu {

namespace {

// Set while a field writes its focus link from a focus event: Qt has already placed the keyboard,
// so the other fields tied to the same state only follow with their look. Without it, the field
// losing the keyboard to a click on its neighbour writes "none", and the neighbour, which Qt has
// just given the keyboard, would clear its own focus before it ever saw it arrive.
bool g_writingFromFocusEvent = false;

} // namespace

FieldClearButton::FieldClearButton(const TextStyle &symbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    // A click clears the text and leaves the keyboard where it was; Tab reaches it, so the
    // keyboard alone can clear the text too.
    setFocusPolicy(Qt::TabFocus);
    KeyboardFocus::install();
    const auto name = [this] { setAccessibleName(Language::shared()->copy()[u"mac.a11y.clearQuery"]); };
    name();
    connect(Language::shared(), &Language::copyChanged, this, name);
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
    m_fade.setOnStep([this] { update(); });
    m_fade.setOnFinished([this] {
        if (m_fade.target() == 0) {
            hide();
            if (m_onHidden)
                m_onHidden();
        }
    });
    hide();
}

QSize FieldClearButton::sizeHint() const
{
    const int side = int(std::ceil(Symbols::boxSide(m_symbol.pixelSize())));
    return {side, side};
}

void FieldClearButton::appear(bool shown, Animate animated)
{
    if (shown == appearing() && (animated == Animate::Yes || m_fade.value() == (shown ? 1 : 0)))
        return;
    if (animated == Animate::No) {
        m_fade.jump(shown ? 1 : 0);
        setVisible(shown);
        return;
    }
    if (shown)
        show();
    m_fade.animate(shown ? 1 : 0, Tokens::Duration::fast, Ease::Out);
}

void FieldClearButton::paintEvent(QPaintEvent *)
{
    //  (x)  the symbol in inkFaint, fading; a focus circle round it when Tab brought the keyboard
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_fade.value());
    Symbols::paint(
        p, rect(), QStringLiteral("xmark.circle.fill"), m_symbol.pixelSize(), Kit::color(m_symbol.ink));
    if (KeyboardFocus::shows(this))
        Paint::strokeCircleInside(p, QRectF(rect()), 2, Kit::colors().focus());
}

TarnuField::TarnuField(const QString &placeholder, Options options, FocusLink focus,
    std::function<void()> onSubmit, QWidget *parent)
    : QWidget(parent)
    , m_placeholder(placeholder)
    , m_symbol(std::move(options.symbol))
    , m_style(options.style)
    , m_size(m_style.pixelSize())
    , m_symbolSize(Style::fieldSymbol(m_style).pixelSize())
    , m_height(std::max<qreal>(0, options.height))
    , m_lines(std::max(1, options.lines))
    , m_clearable(options.clearable)
    , m_focus(std::move(focus))
    , m_onSubmit(std::move(onSubmit))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::NoFocus);
    KeyboardFocus::install();

    const FieldEditorHooks hooks {[this] {
                                      if (m_onSubmit)
                                          m_onSubmit();
                                      Q_EMIT submitted();
                                  },
        [this] { recount(); }};
    if (multiLine()) {
        m_multi = new FieldEditor(this);
        m_multi->setTextStyle(m_style);
        m_multi->setHooks(hooks);
        m_multi->setPlaceholderText(m_placeholder);
        connect(m_multi, &QPlainTextEdit::textChanged, this, &TarnuField::editorTextChanged);
        m_editor = m_multi;
    } else {
        m_line = new FieldLine(this);
        m_line->setFont(tarnu::font(m_style));
        m_line->setHooks(hooks);
        m_line->setPlaceholderText(m_placeholder);
        connect(m_line, &QLineEdit::textChanged, this, &TarnuField::editorTextChanged);
        m_editor = m_line;
    }
    m_editor->installEventFilter(this);
    setFocusProxy(m_editor);

    if (m_clearable) {
        m_clear = new FieldClearButton(Style::fieldSymbol(m_style), this);
        m_clear->setOnHidden([this] { relayout(); });
        connect(m_clear, &QAbstractButton::clicked, this, [this] {
            if (!m_clear->appearing())
                return;
            // Pressed from the keyboard, the button goes with the text: the keyboard goes back to
            // the text, where the user goes on typing.
            if (m_clear->hasFocus())
                m_editor->setFocus(Qt::ShortcutFocusReason);
            // As an edit, so that undo brings the text back.
            if (m_line) {
                m_line->selectAll();
                m_line->del();
            } else {
                QTextCursor c(m_multi->document());
                c.select(QTextCursor::Document);
                c.removeSelectedText();
            }
        });
    }

    if (FocusFlag *flag = m_focus.kind() == FocusLink::Kind::boolean ? m_focus.flag() : nullptr)
        connect(flag, &FocusFlag::changed, this, &TarnuField::linkChanged);
    if (FocusNumber *state = m_focus.kind() == FocusLink::Kind::value ? m_focus.state() : nullptr)
        connect(state, &FocusNumber::changed, this, &TarnuField::linkChanged);

    m_ring = new FocusRing(this);
    m_look.setOnStep([this] {
        if (m_ring)
            m_ring->setAmount(m_look.value());
        update();
    });
    m_shownLines = multiLine() ? m_lines : 1;
    m_lastFocused = isFocused();
    m_look.jump(m_lastFocused ? 1 : 0);
    m_ring->setAmount(m_look.value());

    applyColors();
    connect(Theme::shared(), &Theme::changed, this, [this] {
        applyColors();
        update();
    });
    Kit::follow(this, [this] { relayout(); });
    relayout();
}

TarnuField::~TarnuField()
{
    m_editor->removeEventFilter(this);
    disconnect(m_editor, nullptr, this, nullptr);
    delete m_ring;
}

FocusRing *TarnuField::focusRing() const
{
    return m_ring;
}

void TarnuField::setPlaceholder(const QString &placeholder)
{
    if (placeholder == m_placeholder)
        return;
    m_placeholder = placeholder;
    if (m_multi)
        m_multi->setPlaceholderText(placeholder);
    if (m_line)
        m_line->setPlaceholderText(placeholder);
}

QString TarnuField::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void TarnuField::setText(const QString &text)
{
    if (text == this->text())
        return;
    m_settingText = true;
    if (m_line) {
        m_line->setText(text);
    } else {
        m_multi->setPlainText(text);
        m_multi->moveCursor(QTextCursor::End);
    }
    m_settingText = false;
    editorTextChanged();
}

void TarnuField::editorTextChanged()
{
    const QString now = text();
    if (now == m_lastText)
        return;
    m_lastText = now;
    refreshClear();
    recount();
    if (!m_settingText)
        Q_EMIT textEdited(now);
    Q_EMIT textChanged(now);
}

bool TarnuField::isFocused() const
{
    switch (m_focus.kind()) {
    case FocusLink::Kind::boolean:
        if (const FocusFlag *flag = m_focus.flag())
            return flag->value();
        break;
    case FocusLink::Kind::value:
        if (const FocusNumber *state = m_focus.state())
            return state->value() == m_focus.number();
        break;
    case FocusLink::Kind::none:
        break;
    }
    return m_ownFocus;
}

void TarnuField::writeLink(bool focused)
{
    switch (m_focus.kind()) {
    case FocusLink::Kind::boolean:
        if (FocusFlag *flag = m_focus.flag()) {
            flag->setValue(focused);
            return;
        }
        break;
    case FocusLink::Kind::value:
        if (FocusNumber *state = m_focus.state()) {
            if (focused)
                state->setValue(m_focus.number());
            else if (state->value() == m_focus.number())
                state->setValue(std::nullopt);
            return;
        }
        break;
    case FocusLink::Kind::none:
        break;
    }
    m_ownFocus = focused;
    refreshLook();
}

void TarnuField::linkChanged()
{
    // The caller moved focus: follow it with the keyboard.
    const bool want = isFocused();
    if (g_writingFromFocusEvent) {
        refreshLook();
        return;
    }
    if (want && !m_editor->hasFocus())
        m_editor->setFocus(Qt::OtherFocusReason);
    // In a window that is not active the field may still be the one that gets the keyboard back.
    else if (!want && (m_editor->hasFocus() || m_editor->window()->focusWidget() == m_editor))
        m_editor->clearFocus();
    refreshLook();
}

void TarnuField::refreshLook()
{
    const bool focused = isFocused();
    if (focused == m_lastFocused)
        return;
    m_lastFocused = focused;
    m_look.animate(focused ? 1 : 0, Tokens::Duration::fast, Ease::Out);
    update();
}

void TarnuField::refreshClear()
{
    if (!m_clear)
        return;
    const bool wanted = !text().isEmpty();
    if (wanted == m_clear->appearing())
        return;
    // A field that is not on screen yet starts in its final state.
    m_clear->appear(wanted, isVisible() ? Animate::Yes : Animate::No);
    relayout();
}

bool TarnuField::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_editor && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        // Another window or a popup taking the keyboard for a while leaves this field the
        // window's focus, and the keyboard comes back to it: the caller's state stays.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        const bool in = e->type() == QEvent::FocusIn;
        if (in || (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)) {
            const bool outer = g_writingFromFocusEvent;
            g_writingFromFocusEvent = true;
            writeLink(in);
            g_writingFromFocusEvent = outer;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TarnuField::mousePressEvent(QMouseEvent *e)
{
    // The padding and the symbol focus the text too.
    if (e->button() == Qt::LeftButton) {
        m_editor->setFocus(Qt::MouseFocusReason);
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void TarnuField::showEvent(QShowEvent *)
{
    relayout();
    recount();
    if (isFocused() && !m_editor->hasFocus())
        m_editor->setFocus(Qt::OtherFocusReason);
}

void TarnuField::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

void TarnuField::applyColors()
{
    applyFieldColors(m_editor, m_line ? m_line->caret() : m_multi->caret());
}

qreal TarnuField::lineHeight() const
{
    if (m_multi)
        return m_multi->lineHeight();
    return tarnu::metrics(m_style).height() + 2;
}

void TarnuField::recount()
{
    if (!multiLine())
        return;
    const int most = std::max(m_lines, kMaxGrowLines);
    const int shown = std::clamp(m_multi->visualLines(most), m_lines, most);
    if (shown == m_shownLines)
        return;
    m_shownLines = shown;
    relayout();
}

int TarnuField::fieldHeight() const
{
    const qreal text = std::ceil(lineHeight() * m_shownLines);
    const qreal pad = multiLine() ? 2 * kMultiLinePadding : 0;
    return int(std::ceil(std::max(m_height, text + pad)));
}

QSize TarnuField::sizeHint() const
{
    return {240, fieldHeight()};
}

QSize TarnuField::minimumSizeHint() const
{
    const qreal icon = Symbols::boxSide(m_symbolSize);
    return {int(2 * kPadding + (m_symbol ? icon + kSpacing : 0) + 40), fieldHeight()};
}

void TarnuField::relayout()
{
    const int h = fieldHeight();
    if (minimumHeight() != h) {
        setMinimumHeight(h);
        updateGeometry();
    }
    const bool multi = multiLine();
    const qreal vpad = multi ? kMultiLinePadding : 0;
    const qreal icon = Symbols::boxSide(m_symbolSize);
    const qreal fieldH = std::max<qreal>(height(), h);
    const qreal line = lineHeight();
    // A single line takes the field's whole height (the line edit centres its text), so that a
    // click anywhere across it lands in the text.
    const qreal editorH = multi ? std::ceil(line * m_shownLines) : fieldH;
    const bool rtl = isRightToLeft();
    const qreal w = width();

    // Laid out left to right, then mirrored for a right-to-left field.
    qreal x = kPadding;
    m_symbolRect = {};
    if (m_symbol) {
        const qreal top = multi ? vpad + 3 : (fieldH - icon) / 2;
        m_symbolRect = Paint::mirrored(QRectF(x, top, icon, icon), w, rtl);
        x += icon + kSpacing;
    }
    qreal right = w - kPadding;
    if (m_clear && m_clear->isVisibleTo(this)) {
        const qreal side = m_clear->width();
        const qreal top = multi ? vpad + (std::min(line, editorH) - side) / 2 : (fieldH - side) / 2;
        m_clear->move(Paint::mirrored(QRectF(right - side, top, side, side), w, rtl).topLeft().toPoint());
        right -= side + kSpacing;
    }
    const qreal editorTop = multi ? vpad : (fieldH - editorH) / 2;
    const QRectF editor(x, editorTop, std::max<qreal>(0, right - x), editorH);
    m_editor->setGeometry(Paint::mirrored(editor, w, rtl).toAlignedRect());
    update();
}

void TarnuField::resizeEvent(QResizeEvent *)
{
    relayout();
}

void TarnuField::paintEvent(QPaintEvent *)
{
    //  ╭────────────────────────────────────╮  fill → raised when focused, radius 9
    //  │ ⌕  text or placeholder          ⓧ │  1-pt accent border at 0.7 when focused
    //  ╰────────────────────────────────────╯  (the ring outside is a FocusRing)
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors &c = Kit::colors();
    const qreal t = m_look.value();
    const QRectF r(rect());
    Paint::fillContinuous(
        p, r, Tokens::Radius::md, Paint::mix(c.block(&ColorScheme::fill), c.block(&ColorScheme::raised), t));
    if (t > 0)
        Paint::strokeInside(
            p, r, Tokens::Radius::md, 1, Paint::withOpacity(c.block(&ColorScheme::accent), 0.7 * t));
    if (m_symbol && !m_symbolRect.isEmpty()) {
        const QColor symbolColor
            = Paint::mix(c.block(&ColorScheme::inkFaint), c.block(&ColorScheme::inkMuted), t);
        Symbols::paint(
            p, m_symbolRect, *m_symbol, m_symbolSize, symbolColor, Symbols::Weight::Medium, isRightToLeft());
    }
}

} // namespace tarnu
