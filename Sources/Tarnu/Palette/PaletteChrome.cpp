/*
 * Builds the chrome around the palette's list: a borderless query field, a one-pixel rule and a
 * footer of key hints. The field hides the style's caret and has m_caret paint one over the line
 * edit, only while it has focus, restarting it on every text, cursor or focus change. The footer
 * rebuilds its three hints from the copy in Prefs on each call and lays them out from scratch in
 * layOut; painting, chipRect, labelRect and the accessible items all read those same rectangles,
 * so what is drawn and what screen readers report agree. Colours are set in applyColors and set
 * again through Kit::followPalette.
 */
#include "Tarnu/Palette/PaletteChrome.h"

#include "Tarnu/Base/Shortcuts.h"
#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tarnu {

namespace {

// A chip is its keys' width rounded up plus 5 on each side, but never under 18: keys 6.3 wide give
// 7 + 10 = 17, raised to 18.
constexpr qreal kChipPadding = 5;
constexpr qreal kChipMinWidth = 18;
constexpr qreal kChipHeight = 17;
constexpr qreal kChipRadius = Tokens::Radius::xs;
constexpr qreal kChipToLabel = 5;
constexpr qreal kHintSpacing = 14;
constexpr qreal kFooterInset = 16;

} // namespace

PaletteQueryField::PaletteQueryField(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFont(tarnu::font(Style::paletteQuery));
    setStyle(noCaretStyle());
    // m_caret must exist before applyColors runs below, since applyColors sets its colour.
    m_caret = new FieldCaret(this);
    // Each edit or cursor move restarts the caret, passing whether the field has focus at that
    // moment.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { m_caret->restart(hasFocus()); });
    connect(this, &QLineEdit::textChanged, this, [this] { m_caret->restart(hasFocus()); });
    applyColors();
    Kit::followPalette(this, [this] { applyColors(); });
}

void PaletteQueryField::applyColors()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, Kit::color(&ColorScheme::ink));
    pal.setColor(QPalette::PlaceholderText, Kit::color(&ColorScheme::inkFaint));
    // The field's tint: its selection.
    pal.setColor(QPalette::Highlight, Paint::withOpacity(Kit::color(&ColorScheme::interactiveAccent), 0.3));
    pal.setColor(QPalette::HighlightedText, Kit::color(&ColorScheme::ink));
    setPalette(pal);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // And its caret.
    m_caret->setColor(Kit::color(&ColorScheme::interactiveAccent));
}

void PaletteQueryField::paintEvent(QPaintEvent *e)
{
    // The line edit paints first, so the caret lands on top of the text and selection.
    QLineEdit::paintEvent(e);
    if (!hasFocus())
        return;
    QPainter p(this);
    // Placed at the line edit's own cursorRect, so it follows the text's layout direction and
    // scrolling.
    m_caret->paintInLine(p, cursorRect());
}

void PaletteQueryField::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    m_caret->restart(true);
}

void PaletteQueryField::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    m_caret->stop();
}

PaletteRule::PaletteRule(QWidget *parent)
    : QWidget(parent)
{
    // A fixed height of one pixel with an expanding width lets any layout stretch the rule across
    // its row.
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Kit::follow(this);
}

void PaletteRule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Kit::color(&ColorScheme::line));
}

PaletteFooter::PaletteFooter(Prefs *prefs, QWidget *parent)
    : QWidget(parent)
    , m_prefs(prefs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Kit::follow(this);
    // Repainting on copyChanged redraws the labels in the new language; hints() reads the copy
    // again on each call.
    connect(m_prefs, &Prefs::copyChanged, this, qOverload<>(&QWidget::update));
}

QList<PaletteFooter::Hint> PaletteFooter::hints() const
{
    const Copy &copy = m_prefs->copy();
    return {{QStringLiteral("↑↓"), copy[u"t.commandPalette.hintMove"]},
        {QStringLiteral("↩"), copy[u"t.commandPalette.hintOpen"]},
        {QStringLiteral("esc"), copy[u"t.commandPalette.hintClose"]}};
}

// Lays the hints out left to right from kFooterInset and mirrors each rectangle against the
// widget's width when right to left, so the first hint sits at the right edge in Arabic. With keys
// 12.4 wide, the chip is 13 + 10 = 23 wide at x 16, its label starts at 16 + 23 + 5 = 44, and the
// next chip starts 14 past the label's end.
QList<PaletteFooter::Laid> PaletteFooter::layOut() const
{
    const QFontMetricsF chipMetrics = tarnu::metrics(Style::keyChip);
    const QFontMetricsF labelMetrics = tarnu::metrics(Style::paletteHint);
    const qreal midY = height() / 2.0;
    QList<Laid> laid;
    qreal x = kFooterInset;
    for (const Hint &hint : hints()) {
        const qreal chipWidth = std::max(kChipMinWidth,
            std::ceil(chipMetrics.horizontalAdvance(Shortcuts::hint(hint.keys))) + 2 * kChipPadding);
        const QRectF chip(x, midY - kChipHeight / 2, chipWidth, kChipHeight);
        x += chipWidth + kChipToLabel;
        const qreal labelWidth = std::ceil(labelMetrics.horizontalAdvance(hint.label));
        const QRectF label(x, midY - labelMetrics.height() / 2, labelWidth, labelMetrics.height());
        x += labelWidth + kHintSpacing;
        const bool rtl = isRightToLeft();
        laid.append({Paint::mirrored(chip, width(), rtl), Paint::mirrored(label, width(), rtl)});
    }
    return laid;
}

// An index outside the hints yields an empty item; a valid one spans its chip and label together.
// Each of chipRect and labelRect lays out every hint again.
Accessible::Item PaletteFooter::accessibleItem(int index) const
{
    const QList<Hint> all = hints();
    if (index < 0 || index >= all.size())
        return {};
    Accessible::Item out;
    out.role = QAccessible::StaticText;
    out.name = all[index].label;
    out.shortcut = all[index].keys;
    out.rect = chipRect(index).united(labelRect(index)).toAlignedRect();
    return out;
}

QRectF PaletteFooter::chipRect(int i) const
{
    const auto laid = layOut();
    // An index outside the hints gives an empty rectangle.
    return i >= 0 && i < laid.size() ? laid.at(i).chip : QRectF();
}

QRectF PaletteFooter::labelRect(int i) const
{
    const auto laid = layOut();
    return i >= 0 && i < laid.size() ? laid.at(i).label : QRectF();
}

void PaletteFooter::paintEvent(QPaintEvent *)
{
    //  [↑↓] Navigate   [Enter] Open   [Esc] Close        chips: fill, radius 4; labels inkFaint
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<Hint> all = hints();
    const QList<Laid> laid = layOut();
    const QFont keys = tarnu::font(Style::keyChip);
    const QFont labels = tarnu::font(Style::paletteHint);
    for (int i = 0; i < laid.size(); ++i) {
        Paint::fillContinuous(p, laid.at(i).chip, kChipRadius, Kit::color(&ColorScheme::fill));
        p.setFont(keys);
        p.setPen(Kit::color(Style::keyChip.ink));
        // The keys read left to right in every language.
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(laid.at(i).chip, Qt::AlignCenter, Shortcuts::hint(all.at(i).keys));
        p.setLayoutDirection(layoutDirection());
        p.setFont(labels);
        p.setPen(Kit::color(Style::paletteHint.ink));
        p.drawText(laid.at(i).label, Qt::AlignCenter, all.at(i).label);
    }
}

} // namespace tarnu
