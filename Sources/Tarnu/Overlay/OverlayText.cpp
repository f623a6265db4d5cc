#include "Tarnu/Overlay/OverlayText.h"

#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Shortcuts.h"
#include "Tarnu/Theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

namespace tarnu::OverlayText {

namespace {

constexpr double kHintSize = 11.5;

QFont hintFont()
{
    QFont f = QApplication::font();
    Fonts::setPixelSize(f, kHintSize);
    f.setWeight(QFont::Normal);
    return f;
}

} // namespace

QString Header::shown(const QString &title) const
{
    return arabic ? title : title.toUpper();
}

Header header(bool arabic)
{
    const TypeRole &role = TypeScale::overline;
    const double size = macSize(role.size);
    Header h;
    h.arabic = arabic;
    h.font = Fonts::face(role.weight >= 700 ? u"Zain-Bold" : u"Zain-Regular", size);
    if (!arabic)
        h.font.setLetterSpacing(QFont::AbsoluteSpacing, role.tracking * size);
    const double lh = arabic ? role.arabicLineHeight : role.lineHeight;
    const double spacing = std::max(0.0, (lh - 1.45) * size);
    h.lineHeight = QFontMetricsF(h.font).height() + spacing;
    return h;
}

QSizeF keyHintSize(const QString &keys)
{
    const QFontMetricsF fm(hintFont());
    return {std::ceil(fm.horizontalAdvance(Shortcuts::hint(keys))), std::ceil(fm.height())};
}

void paintKeyHint(QPainter &p, const QRectF &rect, const QString &keys, bool onDark)
{
    const Colors &c = Theme::shared()->colors();
    p.save();
    p.setFont(hintFont());
    p.setPen(onDark ? Paint::withOpacity(c.block(&Palette::onTooltip), 0.6) : c.block(&Palette::inkFaint));
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(rect, Shortcuts::hint(keys), option);
    p.restore();
}

} // namespace tarnu::OverlayText
