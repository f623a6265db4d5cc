// The app's waiting indicator: three small dots breathing one after another (standing still at
// full strength while motion is reduced).
#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "Tarnu/Motion/Loop.h"

namespace tarnu {

class Pulse : public QWidget {
    Q_OBJECT
public:
    explicit Pulse(QWidget *parent = nullptr);

    // Current opacity of dot i (0, 1, 2).
    qreal dotOpacity(int i) const;
    bool breathing() const;

    static constexpr qreal kDot = 5;
    static constexpr qreal kGap = 5;
    static constexpr qreal kDim = 0.25;
    static constexpr double kHalfPeriod = 0.6;
    static constexpr double kStagger = 0.18;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    std::array<std::unique_ptr<Loop>, 3> m_dots;
};

} // namespace tarnu
