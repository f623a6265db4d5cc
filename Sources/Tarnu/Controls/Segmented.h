// A row of text segments in a rounded track; the chosen one sits on a raised thumb that slides to
// a newly chosen segment. Readers find a group of radio buttons, the chosen one checked.
#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Motion/Spring.h"

namespace tarnu {

class Segmented final : public QWidget, public Accessible::Described {
    Q_OBJECT
    Q_PROPERTY(QVariant selection READ selection WRITE setSelection)

public:
    // One segment: the value it stands for and its label, already localised.
    struct Option {
        QVariant value;
        QString label;
    };

    struct Metrics {
        qreal labelSize; // "Zain-Bold" chosen, "Zain-Regular" otherwise, in plain points
        qreal padding; // before and after the label
        qreal segmentHeight;
        qreal thumbRadius;
        qreal trackRadius;
    };
    static Metrics metrics(bool compact);

    static constexpr qreal kInset = 2; // around the row, and between segments

    enum class Size { regular, compact };

    Segmented(QList<Option> options, const QVariant &selection, Size size = Size::regular,
        QWidget *parent = nullptr);

    const QList<Option> &options() const { return m_options; }
    void setOptions(QList<Option> options);
    bool compact() const { return m_compact; }

    QVariant selection() const { return m_selection; }
    // From code: the thumb jumps to the segment (no slide) and `activated` is not sent.
    void setSelection(const QVariant &value);
    // The segment whose value is the selection; -1 when none is (no segment bold, no thumb).
    int selectedIndex() const;

    // A segment's frame, in widget coordinates (the first option at the right in right-to-left).
    QRectF segmentRect(int index) const;
    // The thumb's frame as drawn now; empty while no segment is chosen.
    QRectF thumbRect() const;
    bool thumbMoving() const { return m_thumbX.running() || m_thumbW.running(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    int accessibleItemCount() const override { return int(m_options.size()); }
    Accessible::Item accessibleItem(int index) const override;
    // Press chooses the segment, as a click does.
    void pressAccessibleItem(int index) override { choose(index); }

Q_SIGNALS:
    // The user chose a segment (a click, or an arrow key); the selection is already that value.
    void activated(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QList<qreal> segmentWidths() const;
    int indexAt(QPointF pos) const;
    void choose(int index);
    void placeThumb(bool slide);

    QList<Option> m_options;
    QVariant m_selection;
    bool m_compact;
    int m_pressed = -1;
    bool m_keyboardFocus = false;
    // The thumb's leading-edge offset and width, in left-to-right row coordinates.
    Spring m_thumbX;
    Spring m_thumbW;
    bool m_thumbShown = false;
};

} // namespace tarnu
