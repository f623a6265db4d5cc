// A focus ring drawn just outside a widget: a sibling laid over the widget's parent, 3 points
// larger on every side, that never takes the pointer.
#pragma once

#include <QPointer>
#include <QWidget>

namespace tarnu {

class FocusRing final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOutset = 3;
    static constexpr qreal kRadius = 12;
    static constexpr qreal kWidth = 3;

    explicit FocusRing(QWidget *target);

    // 0 hidden … 1 fully shown (the stroke's opacity scales with it).
    void setAmount(qreal amount);
    qreal amount() const { return m_amount; }

    // Follows the target's place, parent and visibility.
    void sync();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    QPointer<QWidget> m_target;
    qreal m_amount = 0;
};

} // namespace tarnu
