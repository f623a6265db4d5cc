// Loading placeholders: a rounded block that breathes slowly between full and 55 % opacity
// while shown (still while motion is reduced), and rows of them shaped like list rows.
#pragma once

#include <QWidget>

#include <optional>
#include <utility>

#include "Tarnu/Motion/Loop.h"

namespace tarnu {

class Skeleton : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        // Without a width the block stretches over the available width from the leading edge.
        std::optional<qreal> width = std::nullopt;
        qreal height = 0;
        qreal radius = 0;
    };
    explicit Skeleton(Shape shape, QWidget *parent = nullptr);

    qreal opacityNow() const { return m_breath.value(); }
    const Loop &breath() const { return m_breath; }

    static constexpr qreal kDimmed = 0.55;
    static constexpr double kHalfPeriod = 0.9;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    std::optional<qreal> m_width;
    qreal m_height;
    qreal m_radius;
    Loop m_breath;
};

class SkeletonRows : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int count = 0;
        bool avatar = false; // a round placeholder before each row's bars
    };
    explicit SkeletonRows(Options options, QWidget *parent = nullptr);

    // Widths of the two bars of row `n`, cycling every five rows.
    static std::pair<qreal, qreal> barWidths(int n);
    int count() const { return m_count; }

private:
    int m_count;
};

} // namespace tarnu
