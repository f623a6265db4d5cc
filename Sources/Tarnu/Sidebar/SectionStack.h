// The sidebar's sections: a column of its own children, each at its own height, 1 point apart,
// positioned directly. A live update reorders, adds and removes rows without a layout pass over
// every row: only widgets whose place changes are moved, and only those that appear or leave are
// shown or hidden. Opening or closing a section moves the rows with the toggle motion: the rows
// that stay slide to their new places and the rows that come in fade in at theirs.
#pragma once

#include "Tarnu/Motion/Animate.h"
#include "Tarnu/Motion/Spring.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace tarnu {

class SectionStack final : public QWidget {
    Q_OBJECT

public:
    explicit SectionStack(QWidget *parent = nullptr);

    // The children to show, top to bottom; every other child is hidden. `animated` runs the
    // toggle motion from where the children stand now.
    void setItems(const QList<QWidget *> &items, Animate animated = Animate::No);
    bool moving() const { return m_motion.running(); }
    const QList<QWidget *> &items() const { return m_items; }

    static constexpr int kSpacing = 1;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int heightOf(QWidget *item, int width) const;
    void place();
    void settle();

    QList<QWidget *> m_items;
    int m_height = 0;
    Spring m_motion; // 0 → 1 over a toggle
    QHash<QWidget *, int> m_from; // where the staying children started
    QList<QPointer<QWidget>> m_fading; // the children coming in
};

} // namespace tarnu
