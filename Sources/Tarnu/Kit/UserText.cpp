#include "Tarnu/Kit/UserText.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Paint/Direction.h"
#include "TarnuCore/TextBudget.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace tarnu {

namespace {

// The direction of the interface around `w`: its parent's (the widget itself carries the text's).
Qt::LayoutDirection uiDirection(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return parent ? parent->layoutDirection() : QApplication::layoutDirection();
}

} // namespace

UserText::UserText(const TextStyle &style, QWidget *parent)
    : QLabel(parent)
    , m_style(style)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Selectable text is not a Tab stop: the keyboard reaches the controls, the mouse selects.
    setFocusPolicy(Qt::NoFocus);
    // Takes the width it is given: a word longer than the line (a pasted address) must not widen
    // the card past its column.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    restyle();
    replace();
    connect(Theme::shared(), &Theme::changed, this, &UserText::restyle);
    connect(Language::shared(), &Language::localeChanged, this, [this] {
        restyle();
        // The interface turns around after the language has changed: place the text once it has.
        QTimer::singleShot(0, this, &UserText::replace);
    });
}

void UserText::setUserText(const QString &text)
{
    const QString fitted = TextBudget::name(text);
    if (fitted == this->text())
        return;
    TextBudget::meter().note(fitted.size());
    setText(fitted);
    m_rewrap = true;
    setAccessibleName(fitted);
    replace();
}

void UserText::setTextStyle(const TextStyle &style)
{
    if (style == m_style)
        return;
    m_style = style;
    restyle();
}

bool UserText::event(QEvent *e)
{
    // Changes only mark the text to be laid out anew: a card being made gets its font, place,
    // size and show one after another, and the text is laid out once, when first read.
    bool relaid = false;
    switch (e->type()) {
    case QEvent::ParentChange:
        // A new parent: the interface's leading edge may have moved.
        replace();
        break;
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
        // The same font may measure otherwise now (another style, a face registered).
        forgetMeasures();
        relaid = true;
        break;
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::PolishRequest:
    case QEvent::Resize:
    case QEvent::Show:
        relaid = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        // Selecting (and the selection's menu) reads the laid-out lines.
        keepWrap();
        break;
    default:
        break;
    }
    const bool done = QLabel::event(e);
    // Marked once QLabel has handled it: an event sent while it did (a font set by polishing)
    // must not leave the mark cleared before QLabel is through. The text is laid out again when it
    // is next measured, drawn or selected, not at each event: a label being made and shown gets a
    // font, a polish, a size and a show, and only the width it is finally measured at counts.
    if (relaid)
        m_rewrap = true;
    return done;
}

void UserText::keepWrap() const
{
    if (!m_rewrap || m_wrapping)
        return;
    m_wrapping = true;
    m_rewrap = false;
    // Measuring makes QLabel lay out what changed (and put its own wrap mode back) first.
    QLabel::heightForWidth(std::max(contentsRect().width(), 1));
    if (auto *doc = findChild<QTextDocument *>()) {
        QTextOption option = doc->defaultTextOption();
        if (option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere) {
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            doc->setDefaultTextOption(option);
        }
    }
    m_wrapping = false;
}

bool UserText::measuresHold() const
{
    // While the text waits to be laid out anew (or is being), QLabel answers in its own wrap mode.
    if (m_rewrap || m_wrapping)
        return false;
    Measured now {text(), font(), layoutDirection(), alignment(), wordWrap(), margin(), indent(),
        contentsMargins(), minimumSize(), maximumSize(), textInteractionFlags(), textFormat(), frameWidth(),
        style(), Fonts::generation()};
    if (!m_measured || !(now == m_measures.of)) {
        m_measures = Measures {};
        m_measures.of = std::move(now);
        m_measured = true;
    }
    return true;
}

const UserText::Measures &UserText::keptHints() const
{
    if (!m_measures.hints) {
        m_measures.leastHint = QLabel::minimumSizeHint();
        m_measures.hint = QLabel::sizeHint();
        m_measures.hints = true;
    }
    return m_measures;
}

void UserText::forgetMeasures() const
{
    m_measured = false;
}

int UserText::heightForWidth(int width) const
{
    keepWrap();
    if (!measuresHold())
        return QLabel::heightForWidth(width);
    Measures &m = m_measures;
    for (int i = 0; i < m.heightCount; ++i) {
        if (m.heights[i].first == width)
            return m.heights[i].second;
    }
    const int height = QLabel::heightForWidth(width);
    // Layouts ask at a few widths while they settle: the last few answers are kept.
    const int kept = std::min(m.heightCount, int(m.heights.size()) - 1);
    std::move_backward(m.heights.begin(), m.heights.begin() + kept, m.heights.begin() + kept + 1);
    m.heights[0] = {width, height};
    m.heightCount = kept + 1;
    return height;
}

QSize UserText::sizeHint() const
{
    // Polished first: polishing may give the text another font, and its hints follow it.
    ensurePolished();
    keepWrap();
    if (!measuresHold())
        return QLabel::sizeHint();
    return keptHints().hint;
}

QSize UserText::minimumSizeHint() const
{
    ensurePolished();
    keepWrap();
    if (!measuresHold())
        return QLabel::minimumSizeHint();
    return keptHints().leastHint;
}

void UserText::paintEvent(QPaintEvent *e)
{
    keepWrap();
    QLabel::paintEvent(e);
}

bool UserText::eventFilter(QObject *watched, QEvent *e)
{
    // The text keeps its own direction, so the interface turning around reaches the parent only.
    if (watched == m_watched && e->type() == QEvent::LayoutDirectionChange)
        replace();
    return QLabel::eventFilter(watched, e);
}

void UserText::restyle()
{
    applyType(this, m_style, Kit::arabic());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Kit::color(m_style.ink));
    p.setColor(QPalette::Text, Kit::color(m_style.ink));
    p.setColor(QPalette::Highlight, Kit::colors().selection());
    p.setColor(QPalette::HighlightedText, Kit::color(m_style.ink));
    setPalette(p);
    m_rewrap = true;
}

void UserText::replace()
{
    if (m_placing)
        return;
    m_placing = true;
    if (m_watched != parentWidget()) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = parentWidget();
        if (m_watched)
            m_watched->installEventFilter(this);
    }
    const Qt::LayoutDirection ui = uiDirection(this);
    setLayoutDirection(UserTexts::direction(text(), ui));
    setAlignment(Qt::Alignment(Paint::leadingAlignment(ui == Qt::RightToLeft)) | Qt::AlignTop);
    m_rewrap = true;
    m_placing = false;
}

} // namespace tarnu
