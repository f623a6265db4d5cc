#include "Tarnu/Kit/Retire.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

namespace tarnu::Kit {

void retire(QWidget *view)
{
    if (!view)
        return;
    // Hiding a view that holds the keyboard would pass it to the next widget in the focus chain,
    // which then reacts as if the user had moved there.
    if (QWidget *focus = QApplication::focusWidget(); focus && view->isAncestorOf(focus))
        focus->clearFocus();
    view->hide();
    if (QWidget *parent = view->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(view);
    view->deleteLater();
}

} // namespace tarnu::Kit
