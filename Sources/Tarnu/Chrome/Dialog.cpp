#include "Tarnu/Chrome/Dialog.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Language.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Paint/Shapes.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

namespace {

// A system symbol at 14 points, medium weight, in inkMuted.
class HeaderSymbol final : public QWidget {
public:
    explicit HeaderSymbol(const QString &name)
        : m_name(name)
    {
        const int side = int(std::ceil(Symbols::boxSide(kSize)));
        setFixedSize(side, side);
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        Symbols::paint(p, rect(), m_name, kSize, Kit::color(&ColorScheme::inkMuted), Symbols::Weight::Medium,
            isRightToLeft());
    }

private:
    static constexpr qreal kSize = 14;
    QString m_name;
};

// Physical margins from leading and trailing ones.
void setMargins(QLayout *l, int leading, int top, int trailing, int bottom, bool rtl)
{
    if (rtl)
        l->setContentsMargins(trailing, top, leading, bottom);
    else
        l->setContentsMargins(leading, top, trailing, bottom);
}

} // namespace

Dialog::Dialog(const QString &title, const std::optional<QString> &symbol, qreal width, QWidget *content,
    QWidget *footer, QWidget *parent, std::function<void()> onClose, Language *language)
    : QWidget(parent)
    , m_language(language)
    , m_width(std::max<qreal>(0, width))
    , m_onClose(std::move(onClose))
{
    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    stack->setContentsMargins(shadowMargins());

    m_header = new QWidget;
    m_header->setFixedHeight(kHeaderHeight);
    auto *h = new QHBoxLayout(m_header);
    h->setSpacing(9);
    if (symbol) {
        m_symbol = new HeaderSymbol(*symbol);
        h->addWidget(m_symbol, 0, Qt::AlignVCenter);
    }
    m_title = new Txt(title, Style::dialogTitle);
    m_title->setMaximumLines(1);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(m_title, 1, Qt::AlignVCenter);
    // The title gives way before the close button does: the spacer keeps at least 8 points with
    // the 9-point spacing on each side of it (the layout puts spacing only before the button).
    h->addSpacerItem(new QSpacerItem(9 + 8, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    m_close = new IconButton(
        QStringLiteral("xmark"), m_language->copy()[u"mac.close"], QStringLiteral("esc"), {.side = 26});
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    h->addWidget(m_close, 0, Qt::AlignVCenter);
    // Readers go through the header's children in their order: Close reads first, as Tab reaches
    // it first, and the title (the dialog's own name) after it. Drawn where the layout puts it.
    m_close->lower();
    stack->addWidget(m_header);

    auto *body = new QWidget;
    auto *b = new QVBoxLayout(body);
    b->setSpacing(0);
    if (content)
        b->addWidget(content);
    stack->addWidget(body);

    stack->addWidget(new Hairline({.color = &ColorScheme::line}));

    m_footerRow = new QWidget;
    m_footerRow->setFixedHeight(kFooterHeight);
    auto *f = new QHBoxLayout(m_footerRow);
    f->setSpacing(8);
    f->addStretch(1);
    if (footer)
        f->addWidget(footer, 0, Qt::AlignVCenter);
    stack->addWidget(m_footerRow);

    const QMargins room = shadowMargins();
    setFixedWidth(int(std::lround(m_width)) + room.left() + room.right());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    const auto place = [this, h, b, f] {
        const bool rtl = isRightToLeft();
        setMargins(h, 20, 0, 12, 0, rtl);
        setMargins(b, 20, 0, 20, 20, rtl);
        setMargins(f, 16, 0, 16, 0, rtl);
    };
    place();
    Kit::follow(this, [this, place] {
        place();
        updateGeometry();
        update();
    });
    connect(m_language, &Language::copyChanged, this,
        [this] { m_close->setHelp(m_language->copy()[u"mac.close"]); });
}

QString Dialog::fallbackAccessibleName() const
{
    return m_title->text();
}

Paint::ShadowSpec Dialog::wideShadow(bool dark)
{
    return {Paint::withOpacity(Kit::color(&ColorScheme::shadow), dark ? 0.55 : 0.18), 40, QPointF(0, 18),
        Tokens::Radius::xl};
}

Paint::ShadowSpec Dialog::tightShadow(bool dark)
{
    return {Paint::withOpacity(Kit::color(&ColorScheme::shadow), dark ? 0.3 : 0.06), 3, QPointF(0, 1),
        Tokens::Radius::xl};
}

QMargins Dialog::shadowMargins()
{
    // The wide shadow reaches furthest: its blur on every side, 18 points further down. The top
    // keeps the same room as the bottom so that the card sits in the widget's middle.
    const int blur = int(std::ceil(Paint::shadowMargin(40)));
    const int vertical = blur + 18;
    return {blur, vertical, blur, vertical};
}

QRect Dialog::cardRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

void Dialog::mousePressEvent(QMouseEvent *e)
{
    // The card swallows its own clicks; a click on the shadow around it belongs to whatever lies
    // behind the dialog (the modal host's scrim closes the sheet).
    if (cardRect().contains(e->position().toPoint()))
        e->accept();
    else
        e->ignore();
}

void Dialog::paintEvent(QPaintEvent *)
{
    //   ░░ shadow (0, 18) blur 40 ░░
    //   ╭───────────────────────────╮  raised, radius 16, 1-pt line inside
    //   │ ◇ Title              [×]  │  header 56
    //   │   content                 │
    //   ├───────────────────────────┤  line
    //   │             [Cancel] [Go] │  footer 58
    //   ╰───────────────────────────╯  + tight shadow (0, 1) blur 3
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Kit::colors().isDark();
    paintCard(p, cardRect(), Tokens::Radius::xl, wideShadow(dark), tightShadow(dark));
}

void Dialog::paintCard(QPainter &p, const QRectF &card, qreal radius, const Paint::ShadowSpec &wide,
    const Paint::ShadowSpec &tight)
{
    Paint::drawShadow(p, card, wide);
    Paint::drawShadow(p, card, tight);
    Paint::fillContinuous(p, card, radius, Kit::color(&ColorScheme::raised));
    Paint::strokeInside(p, card, radius, 1, Kit::color(&ColorScheme::line));
}

} // namespace tarnu
