#include "Tarnu/Today/UserText.h"

#include <QApplication>

#include "Tarnu/Kit/Txt.h"

namespace tarnu {

void setUserText(Txt *label, const QString &text)
{
    QWidget *parent = label->parentWidget();
    const Qt::LayoutDirection interface = parent ? parent->layoutDirection()
                                                 : QApplication::layoutDirection();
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

} // namespace tarnu
