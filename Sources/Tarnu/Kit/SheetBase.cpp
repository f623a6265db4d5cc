#include "Tarnu/Kit/SheetBase.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnu {

SheetBase::SheetBase(QWidget *parent)
    : QWidget(parent)
{
}

SheetBase::~SheetBase()
{
    *m_open = false;
}

void SheetBase::holdDialog(QWidget *dialog)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(dialog);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void SheetBase::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        acceptByKey();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SheetBase::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the sheet's coming places the keyboard: showing again (the window restored after it was
    // minimised) leaves it where the user had it.
    if (m_focusPlaced)
        return;
    m_focusPlaced = true;
    QTimer::singleShot(0, this, [this] { placeFirstFocus(); });
}

} // namespace tarnu
