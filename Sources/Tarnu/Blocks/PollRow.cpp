#include "Tarnu/Blocks/PollRow.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarnu {

namespace {

constexpr int kRowHeight = 36;

void strokeBorder(QPainter &p, const QRectF &box)
{
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), Tokens::Radius::md - 0.5, Tokens::Radius::md - 0.5);
}

// The row's outline, as strokeBorder draws it, pixel for pixel. Antialiasing an outline the width
// of the column costs as much as all else a row paints, yet only its corners need it: at a whole
// pixel ratio its straight top and bottom runs cover whole pixels, exactly what a one-pixel fill
// covers. So each end (its two corners and the side between) is stroked from a narrow outline of
// the same corners, clipped to the end, and the runs between are filled.
void drawBorder(QPainter &p, const QRect &box, const QColor &color)
{
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    const int corner = int(Tokens::Radius::md);
    const int end = 2 * corner + 4; // the narrow outline: both corners and a straight run between
    const QTransform &t = p.deviceTransform();
    const bool whole = t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() == std::round(t.m11())
        && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
    if (!whole || box.width() < 2 * end || box.height() < 2 * corner) {
        strokeBorder(p, QRectF(box));
        return;
    }
    for (const bool leading : {true, false}) {
        const int x = leading ? box.left() : box.right() - corner + 1;
        p.save();
        p.setClipRect(QRect(x, box.top(), corner, box.height()), Qt::IntersectClip);
        strokeBorder(p, QRectF(leading ? box.left() : box.right() + 1 - end, box.top(), end, box.height()));
        p.restore();
    }
    const int run = box.width() - 2 * corner;
    p.fillRect(QRect(box.left() + corner, box.top(), run, 1), color);
    p.fillRect(QRect(box.left() + corner, box.bottom(), run, 1), color);
}

} // namespace

PollRow::PollRow(QWidget *parent)
    : QAbstractButton(parent)
{
    // Checked when the option is the user's: screen readers hear the vote as the state.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    m_mark = new BodyMark(
        QStringLiteral("checkmark.circle.fill"), {.size = 13, .color = &ColorScheme::accent}, this);
    m_mark->hide(); // until the option is the user's
    m_text = new Txt(QString(), Style::body, this);
    m_text->setMaximumLines(1);
    m_count = new Txt(QString(), Style::mutedCaptionBold, this);
    for (QWidget *w : {static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_count)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    // The row's name, state and description say all that these show.
    for (QWidget *w :
        {static_cast<QWidget *>(m_mark), static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_count)})
        Accessible::setDecorative(w);
    m_bar.setFollowsReduceMotion(false);
    m_bar.setOnStep([this] { update(); });
    Kit::follow(this);
}

void PollRow::setOption(const Poll::Option &option, const QString &countText, Animate animated)
{
    m_option = option;
    // Showing or hiding a child costs a layout pass: only when the mark comes or goes.
    if (m_mark->isHidden() == option.mine)
        m_mark->setVisible(option.mine);
    m_text->setTextStyle(option.mine ? Style::strongBody : Style::body);
    m_text->setUserText(option.text);
    m_count->setText(countText);
    setChecked(option.mine);
    if (accessibleName() != option.text)
        setAccessibleName(option.text);
    if (animated == Animate::No)
        m_bar.jump(option.share);
    else if (option.share != m_bar.target())
        m_bar.animate(option.share);
    update();
}

QSize PollRow::sizeHint() const
{
    // The width the row's layout asks for, as the widget's own hint gives it, without the text's
    // height at that width, which the hint would also measure: the row's height is fixed.
    ensurePolished();
    const QMargins margins = contentsMargins();
    return {layout()->sizeHint().width() + margins.left() + margins.right(), kRowHeight};
}

void PollRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double share = std::max(0.0, m_bar.value());
    const qreal width = box.width() * share;
    if (width > 0) {
        QRectF bar(box.left(), box.top(), width, box.height());
        if (layoutDirection() == Qt::RightToLeft)
            bar.moveRight(box.right());
        QPainterPath path;
        path.addRoundedRect(bar, std::min(Tokens::Radius::md, width / 2), Tokens::Radius::md);
        p.fillPath(path, Kit::color(m_option.leading ? &ColorScheme::accentSoft : &ColorScheme::fill));
    }
    drawBorder(p, rect(), Kit::color(m_option.mine ? &ColorScheme::lineStrong : &ColorScheme::line));
    if (hasFocus()) {
        p.setPen(QPen(Kit::colors().focus(), 2));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), Tokens::Radius::md - 1, Tokens::Radius::md - 1);
    }
}

} // namespace tarnu
