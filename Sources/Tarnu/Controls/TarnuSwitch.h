// The app's toggle: its label, then a 32 × 19 capsule switch whose round thumb slides from one end
// to the other. The whole row takes clicks. The switch is always drawn left to right: on puts
// the thumb at the right, in Arabic too.
#pragma once

#include <QAbstractButton>

#include "Tarnu/Motion/Spring.h"

namespace tarnu {

class TarnuSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 32;
    static constexpr qreal kHeight = 19;
    static constexpr qreal kThumbInset = 2;
    static constexpr int kSpacing = 10;

    // A text label in the body role.
    explicit TarnuSwitch(const QString &label = {}, QWidget *parent = nullptr);
    // Any view as the label (may be null); the switch takes it.
    explicit TarnuSwitch(QWidget *label, QWidget *parent = nullptr);

    QWidget *label() const { return m_label; }

    // The switch's frame in widget coordinates, and how far its thumb is towards on (0 … 1).
    QRectF switchRect() const;
    qreal progress() const { return m_progress.value(); }
    // The thumb's frame as drawn now.
    QRectF thumbRect() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void nextCheckState() override;
    void checkStateSet() override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void build(QWidget *label);

    QWidget *m_label = nullptr;
    QWidget *m_slot = nullptr;
    Spring m_progress;
    bool m_keyboardFocus = false;
};

} // namespace tarnu
