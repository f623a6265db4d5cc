// Pieces shared by the inbox, my-actions and search pages: the writes of the list rows, and a
// plain whole-row button.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "TarnuCore/BackendArgs.h"

#include <QAbstractButton>
#include <QString>

namespace tarnu {

class Txt;

namespace lists {

// A button that is a whole row of other widgets, without hover or press backgrounds: only a
// focus outline while the keyboard is on it.
class PlainRowButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlainRowButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void childEvent(QChildEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool m_keyboardFocus = false;
};

} // namespace lists
} // namespace tarnu
