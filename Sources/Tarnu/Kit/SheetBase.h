// What every sheet does alike: Return (or Enter) anywhere in it runs its default button, and the
// keyboard is placed once, when the sheet first comes.
#pragma once

#include <QWidget>

namespace tarnu {

class SheetBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    // The default button's action; the sheet checks itself whether it may run now.
    virtual void acceptByKey() = 0;
    // Puts the keyboard where the sheet starts, on the turn after its first show.
    virtual void placeFirstFocus() = 0;

    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    bool m_focusPlaced = false;
};

} // namespace tarnu
