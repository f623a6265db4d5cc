#include "Tarnu/Today/UserText.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Txt.h"

namespace tarnu {

void setUserText(Txt *label, const QString &text)
{
    const Qt::LayoutDirection interface = Kit::arabic() ? Qt::RightToLeft : Qt::LeftToRight;
    // A text without a strong letter (digits, symbols) follows the interface.
    Qt::LayoutDirection own = interface;
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirL) {
            own = Qt::LeftToRight;
            break;
        }
        if (d == QChar::DirR || d == QChar::DirAL) {
            own = Qt::RightToLeft;
            break;
        }
    }
    label->setLayoutDirection(own);
    // Leading in the interface's direction is trailing in the other one.
    label->setAlignment(own == interface ? Qt::AlignLeading : Qt::AlignTrailing);
    label->setText(text);
}

void setInterfaceText(Txt *label, const QString &text)
{
    label->setLayoutDirection(Kit::arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    label->setAlignment(Qt::AlignLeading);
    label->setText(text);
}

} // namespace tarnu
