// What every sheet does alike: its dialog is its one child, this opening of it ends for good once
// the modal moves away from it, Return (or Enter) anywhere in it runs its default button, and the
// keyboard is placed once, when the sheet first comes.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace tarnu {

class SheetBase : public QWidget {
    Q_OBJECT
public:
    explicit SheetBase(QWidget *parent = nullptr);
    ~SheetBase() override;

protected:
    // The default button's action; the sheet checks itself whether it may run now.
    virtual void acceptByKey() = 0;
    // Puts the keyboard where the sheet starts, on the turn after its first show.
    virtual void placeFirstFocus() = 0;

    // Puts `dialog` in as the sheet's one child, the sheet as wide as the dialog.
    void holdDialog(QWidget *dialog);

    // Whether this opening of the sheet goes on. Work the sheet starts (a save, a create) carries
    // it and finishes after the sheet has gone, closing the sheet's own opening only while it
    // still goes on.
    const std::shared_ptr<bool> &opening() const { return m_open; }
    // Ends this opening for good as soon as a `changed` of `modals` leaves `isThisSheet` false:
    // any change of the modal away from this sheet.
    template<class Modals, class Signal>
    void endOpeningWhenModalMoves(Modals *modals, Signal changed, std::function<bool()> isThisSheet)
    {
        connect(modals, changed, this, [open = m_open, isThisSheet = std::move(isThisSheet)] {
            if (!isThisSheet())
                *open = false;
        });
    }

    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    std::shared_ptr<bool> m_open = std::make_shared<bool>(true);
    bool m_focusPlaced = false;
};

} // namespace tarnu
