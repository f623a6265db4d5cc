/*
 * A clickable settings row: the title and a trailing arrow symbol sit in a horizontal layout, and
 * a click hands the stored address to the opener given at construction. The button itself paints
 * only a focus ring. Hovering swaps the title's text style instead of repainting the row.
 */
#include "Tarnu/Settings/LinkRow.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/SymbolView.h"
#include "Tarnu/Kit/Txt.h"
#include "TarnuCore/Tokens.h"

namespace tarnu {

LinkRow::LinkRow(const QString &title, const QUrl &url, UrlOpener opener, QWidget *parent)
    : QAbstractButton(parent)
    , m_url(url)
    , m_opener(std::move(opener))
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_title = new Txt(title, Style::secondaryBody);
    // The title lets mouse events pass through, so presses reach the button and the button, not
    // the label, emits clicked.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    m_arrow = new SymbolView(QStringLiteral("arrow.up.forward"),
        {.size = 11, .color = &ColorScheme::inkFaint, .weight = Symbols::Weight::Semibold});
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    // A row built with an empty opener ignores clicks instead of calling an empty function.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_opener)
            m_opener(m_url);
    });
}

void LinkRow::setTitle(const QString &title)
{
    // The button text, the accessible name and the visible title are kept equal, as in the
    // constructor.
    setText(title);
    setAccessibleName(title);
    m_title->setText(title);
}

QSize LinkRow::sizeHint() const
{
    // The size comes only from the children's layout, whose margins are zero, so the row fits its
    // title and arrow exactly.
    return layout()->sizeHint();
}

void LinkRow::paintEvent(QPaintEvent *)
{
    // The row draws nothing of its own but the keyboard focus; its children draw the rest.
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Kit::colors().focus(), 2));
    // A 2-wide pen is centred on the path, so shrinking the rectangle by 1 on each side keeps the
    // whole ring inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Tokens::Radius::xs, Tokens::Radius::xs);
}

void LinkRow::enterEvent(QEnterEvent *e)
{
    QAbstractButton::enterEvent(e);
    setHover(true);
}

void LinkRow::leaveEvent(QEvent *e)
{
    QAbstractButton::leaveEvent(e);
    setHover(false);
}

void LinkRow::setHover(bool hover)
{
    m_hover = hover;
    // No animation: the colour changes at once.
    m_title->setTextStyle(hover ? Style::body : Style::secondaryBody);
}

} // namespace tarnu
