/*
 * Link::row reduces a link block's content to a title, a host and an optional target, and LinkBody
 * shows that row inside a LinkButton: a link mark, two one-line texts and an arrow. setBlock
 * recomputes the row and refills the texts, the button's accessible name and description, and its
 * tooltip. A click runs open, which hands the target to m_opener only when the row has one.
 * LinkButton paints its own rounded fill and focus ring.
 */
#include "Tarnu/Blocks/LinkBody.h"

#include "Tarnu/Blocks/BodyMark.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Member.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarnu {

namespace {

// The row's frame: the fill in a rounded rectangle, and the focus ring.
class LinkButton final : public QAbstractButton {
public:
    explicit LinkButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        Kit::follow(this);
    }
    // Both hints come from the row layout LinkBody's constructor sets on the button, so the button
    // is sized by its marks and texts.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 9, 9);
        p.fillPath(path, Kit::color(&ColorScheme::fill));
        if (hasFocus()) {
            p.setPen(QPen(Kit::colors().focus(), 2));
            // Inset by 1 with radius 8, the 2-pixel ring stays inside the widget and follows the
            // fill's radius-9 curve.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }
};

} // namespace

namespace Link {

Row row(const JSON &content)
{
    Row r;
    // In strict mode a "url" with stray characters does not parse, and one without a scheme is
    // relative; either way there is no host and no target.
    const QUrl address(Block::text(content, "url"), QUrl::StrictMode);
    const bool parsed = address.isValid() && !address.isRelative();
    if (parsed)
        r.host = QString::fromUtf8(address.host(QUrl::FullyEncoded).toUtf8());
    const QString title = Block::text(content, "title");
    if (!title.isEmpty())
        r.title = title;
    else if (!r.host.isEmpty())
        r.title = r.host;
    else
        r.title = Records::text(content, "url").value_or(QString());
    // Only an address that parsed and passes the opener's check becomes the target; any other row
    // still shows but its click does nothing.
    if (parsed && Opener::isSafeUserContent(address))
        r.target = address;
    return r;
}

} // namespace Link

LinkBody::LinkBody(const JSON &block, QWidget *parent)
    : BlockBody(parent)
    , m_opener([](const QUrl &url) { Opener::openUserContent(url); })
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_button = new LinkButton(this);
    auto *row = new QHBoxLayout(m_button);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    m_title = new Txt(QString(), Style::label, m_button);
    m_title->setMaximumLines(1);
    m_host = new Txt(QString(), Style::mutedCaption, m_button);
    m_host->setMaximumLines(1);
    lines->addWidget(m_title);
    lines->addWidget(m_host);
    // The button's name and description read what these show.
    for (QWidget *w : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_host)}) {
        // Clicks over the texts fall through to the button beneath them.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        Accessible::setDecorative(w);
    }
    row->addWidget(
        new BodyMark(QStringLiteral("link"), {.size = 13, .color = &ColorScheme::inkMuted}, m_button), 0,
        Qt::AlignVCenter);
    // The texts take the spare width (stretch 1); the two marks keep their own size.
    row->addLayout(lines, 1);
    row->addWidget(new BodyMark(QStringLiteral("arrow.up.forward"),
                       {.size = 11, .color = &ColorScheme::inkFaint}, m_button),
        0, Qt::AlignVCenter);
    outer->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &LinkBody::open);
    setBlock(block);
}

void LinkBody::setBlock(const JSON &block)
{
    m_block = block;
    // The row is kept because open reads its target after this call.
    m_row = Link::row(Block::content(block));
    m_title->setUserText(m_row.title);
    m_host->setUserText(m_row.host);
    m_button->setAccessibleName(m_row.title);
    m_button->setAccessibleDescription(m_row.host);
    // With no target the tooltip is cleared, so an earlier address does not linger after an
    // update.
    m_button->setToolTip(m_row.target ? m_row.target->toDisplayString() : QString());
}

QString LinkBody::titleText() const
{
    return m_title->text();
}

QString LinkBody::hostText() const
{
    return m_host->text();
}

void LinkBody::open()
{
    // Nothing opens when the row has no target or the opener was set empty.
    if (m_row.target && m_opener)
        m_opener(*m_row.target);
}

} // namespace tarnu
