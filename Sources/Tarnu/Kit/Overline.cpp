#include "Tarnu/Kit/Overline.h"

namespace tarnu {

Overline::Overline(const QString &text, QWidget *parent)
    : Txt(text, Style::mutedOverline, parent)
{
}

QString Overline::shownText() const
{
    // Locale-independent upper-casing: the same capitals whatever the system language.
    return arabic() ? text() : text().toUpper();
}

} // namespace tarnu
