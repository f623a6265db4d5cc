#include "Tarnu/Kit/UserText.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Theme.h"
#include "TarnuCore/TextBudget.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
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

UserText::UserText(
    const TypeRole &role, std::optional<int> weight, PaletteColor color, bool selectable, QWidget *parent)
    : UserText(scaled(role, color, weight), selectable, parent)
{
    m_weight = weight;
}

UserText::UserText(const TextStyle &style, bool selectable, QWidget *parent)
    : QLabel(parent)
    , m_style(style)
    , m_color(style.ink)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(
        selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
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

void UserText::setColor(PaletteColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    restyle();
}

void UserText::setUserText(const QString &text)
{
    const QString fitted = TextBudget::name(text);
    if (fitted == this->text())
        return;
    TextBudget::meter().note(fitted.size());
    setText(fitted);
    setAccessibleName(fitted);
    replace();
}

void UserText::setType(const TypeRole &role, std::optional<int> weight)
{
    if (role == m_style.type && !m_style.fixed && weight == m_weight)
        return;
    m_style = scaled(role, m_style.ink);
    m_weight = weight;
    restyle();
}

bool UserText::event(QEvent *e)
{
    // A new parent: the interface's leading edge may have moved.
    if (e->type() == QEvent::ParentChange)
        replace();
    return QLabel::event(e);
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
    applyType(this, m_weight ? m_style.weighted(*m_weight) : m_style, Kit::arabic());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Kit::color(m_color));
    p.setColor(QPalette::Text, Kit::color(m_color));
    p.setColor(QPalette::Highlight, Kit::colors().selection());
    p.setColor(QPalette::HighlightedText, Kit::color(m_color));
    setPalette(p);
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
    m_placing = false;
}

} // namespace tarnu
