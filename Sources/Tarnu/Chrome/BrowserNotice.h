// Tells the user that no browser opened an address they asked for, and gives them the address
// to open by hand: a card of its own over the client's window in front, in the interface's
// language. One at a time: another address that fails takes the place of the one shown.
#pragma once

#include <QUrl>
#include <QWidget>

namespace tarnu {

class AddressToCopy;
class Dialog;
class TarnuButton;
class Txt;

class BrowserNotice final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;

    // Shows `address`, over the client's window in front, and takes the keyboard (the user has
    // just asked for the page).
    static BrowserNotice *present(const QUrl &address);
    // The notice on screen, if any.
    static BrowserNotice *shown();

    QUrl address() const;
    Dialog *dialog() const { return m_dialog; }
    Txt *textView() const { return m_text; }
    AddressToCopy *addressView() const { return m_address; }
    TarnuButton *closeButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    BrowserNotice();
    void retranslate();

    Dialog *m_dialog;
    Txt *m_text;
    AddressToCopy *m_address;
    TarnuButton *m_close;
};

} // namespace tarnu
