// The sidebar's sections: a column of its own children, each at its own height, 1 point apart,
// positioned directly. A live update reorders, adds and removes rows without a layout pass over
// every row: only widgets whose place changes are moved, and only those that appear or leave are
// shown or hidden.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tarnu {

class SectionStack final : public QWidget {
    Q_OBJECT

public:
    explicit SectionStack(QWidget *parent = nullptr);

    // The children to show, top to bottom; every other child is hidden.
    void setItems(const QList<QWidget *> &items);
    const QList<QWidget *> &items() const { return m_items; }

    static constexpr int kSpacing = 1;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int heightOf(QWidget *item, int width) const;
    void place();

    QList<QWidget *> m_items;
    int m_height = 0;
};

} // namespace tarnu
