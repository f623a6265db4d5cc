// The edges of a frameless window, where a drag resizes it: a thin frame along the window's
// border, on top of its content, that takes the pointer only there.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace tarnu {

class WindowEdges final : public QWidget {
    Q_OBJECT
public:
    // The band along each edge, in points, and the reach of a corner along its two edges.
    static constexpr int kBand = 5;
    static constexpr int kCorner = 14;

    explicit WindowEdges(QWidget *window);

    // Which edges a point of a window `size` large resizes; none away from the border.
    static Qt::Edges edgesAt(QPoint pos, QSize size);
    // The cursor that shows what a press there would resize.
    static Qt::CursorShape cursorFor(Qt::Edges edges);
    // The window's new frame when a resize from `edges` started at `start` moves the pointer by
    // `travel`, keeping the opposite edges still and never going below `minimum`.
    static QRect resized(const QRect &start, Qt::Edges edges, QPoint travel, QSize minimum);

    // Follows the window's size; hidden while the window is maximised or in full screen, where
    // its edges do not resize.
    void place();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    Qt::Edges m_edges;
    bool m_resizingByHand = false;
    QPoint m_pressGlobal;
    QRect m_startFrame;
};

} // namespace tarnu
