#include "Tarnu/Kit/SpaceGlyph.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Paint/Shapes.h"
#include "TarnuCore/TextBudget.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace tarnu {

namespace {

// Spaces and tabs, but not line breaks.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

SpaceGlyph::SpaceGlyph(const QString &name, Options options, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_initial(initial(name))
    , m_selected(options.selected)
    , m_size(std::max<qreal>(0, options.side))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Always beside the space's topic, which says it in words.
    Accessible::setDecorative(this);
    const int side = int(std::ceil(m_size));
    setFixedSize(side, side);
    Kit::follow(this);
}

void SpaceGlyph::setName(const QString &name)
{
    if (name.constData() == m_name.constData() && name.size() == m_name.size())
        return;
    m_name = name;
    m_initial = initial(name);
    update();
}

void SpaceGlyph::setLook(Look look)
{
    m_look = look;
    update();
}

void SpaceGlyph::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize SpaceGlyph::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

QString SpaceGlyph::initial(const QString &name)
{
    // Trimming the end changes the letter only when nothing but blanks is left: the first blank
    // past the start is as good as the last.
    qsizetype from = 0;
    while (from < name.size() && isBlank(name[from]))
        ++from;
    if (from == name.size())
        return QStringLiteral("·");
    // One user-perceived character: a letter with its marks, a surrogate pair, an emoji sequence.
    // Looked for in a short window, so a megabyte of topic is never copied for one letter, and
    // with its marks capped, so a letter under thousands of accents draws as quickly as any.
    const QString head = QStringView(name).mid(from, kInitialWindow).toString();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
    const qsizetype end = graphemes.toNextBoundary();
    return TextBudget::capMarks(QStringView(head).left(end > 0 ? end : 1)).toUpper();
}

void SpaceGlyph::paint(QPainter &p, const QPointF &origin, const QString &name, bool selected, qreal size)
{
    paintLetter(p, origin, initial(name), selected, size);
}

void SpaceGlyph::paintLetter(
    QPainter &p, const QPointF &origin, const QString &letter, bool selected, qreal size)
{
    //  ┌────┐  radius 0.3 × size: raised when selected, else fillStrong
    //  │ P  │  initial in Zain-ExtraBold at 0.62 × size: interactiveAccent / ink2
    //  └────┘
    const Colors &c = Kit::colors();
    const QRectF box(origin, QSizeF(size, size));
    Paint::fillContinuous(
        p, box, size * 0.3, c.block(selected ? &ColorScheme::raised : &ColorScheme::fillStrong));
    p.save();
    p.setFont(tarnu::font(Style::glyph.sized(size * 0.62)));
    p.setPen(c.block(selected ? &ColorScheme::interactiveAccent : &ColorScheme::ink2));
    p.drawText(box, Qt::AlignCenter, letter);
    p.restore();
}

void SpaceGlyph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_look == Look::soft) {
        //  ┌────┐  radius 0.28 × side on accentSoft
        //  │ P  │  initial in Zain-Bold at 0.5 × side: accentSoftInk
        //  └────┘
        const QRectF r = rect();
        Paint::fillContinuous(p, r, r.width() * 0.28, Kit::color(&ColorScheme::accentSoft));
        p.setFont(tarnu::font(Style::initials.sized(r.width() * 0.5)));
        p.setPen(Kit::color(&ColorScheme::accentSoftInk));
        p.drawText(r, Qt::AlignCenter, m_initial);
        return;
    }
    paintLetter(p, QPointF((width() - m_size) / 2, (height() - m_size) / 2), m_initial, m_selected, m_size);
}

} // namespace tarnu
