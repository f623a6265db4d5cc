// The thin divider between two columns that the user drags to resize the column before it. The
// caller owns the width (a stored preference) and the allowed range.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "Tarnu/Controls/Binding.h"
#include "Tarnu/Motion/Tween.h"

namespace tarnu {

class Language;

class SplitHandle final : public QWidget {
    Q_OBJECT
public:
    struct Range {
        double lower = 0;
        double upper = 0;
    };
    // Where the present drag began: the pointer's horizontal screen position and the width then.
    struct Start {
        double mouse = 0;
        double width = 0;
    };

    // The handle takes one point of the row; its hit area reaches 4 points into each neighbour.
    static constexpr int kHitWidth = 9;

    // The handle's name for screen readers is in `language`.
    SplitHandle(Binding<double> width, Range range, QWidget *parent, Language *language);
    ~SplitHandle() override;

    Range range() const { return m_range; }
    void setRange(Range range) { m_range = range; }

    // The width for a pointer at `mouse` during a drag that began at `start`: every step is worked
    // out from the start, so a drag that went past a bound re-enters the range as soon as it comes
    // back. In Arabic the column before the handle lies to its right, so moving left widens it.
    static double widthFor(Start start, double mouse, bool arabic, Range range);

    bool hovered() const { return m_hover; }
    const std::optional<Start> &start() const { return m_start; }
    // The widget that takes the pointer: 9 points wide, centred on the line, a sibling of the
    // handle laid over both neighbouring columns.
    QWidget *hitArea() const { return m_hit; }

    QSize sizeHint() const override { return {1, 1}; }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    friend class SplitHandleHit;
    void syncHit();
    void setHover(bool hover);
    void pressed(QPointF local);
    void dragged(QPointF local, double screenX);
    void released();

    Binding<double> m_width;
    Range m_range;
    Language *m_language;
    QPointer<QWidget> m_hit;
    QPointer<QWidget> m_watchedParent;
    bool m_hover = false;
    std::optional<QPointF> m_pressAt;
    std::optional<Start> m_start;
    Tween m_hoverFade;
};

} // namespace tarnu
