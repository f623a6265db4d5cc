// A one-point rule between rows, with empty space before it on the leading side.
#pragma once

#include <QWidget>

namespace tarnu {

class Hairline : public QWidget {
    Q_OBJECT
public:
    explicit Hairline(qreal inset = 0, QWidget *parent = nullptr);

    qreal inset() const { return m_inset; }
    void setInset(qreal inset);

    QSize sizeHint() const override { return {int(m_inset) + 1, 1}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_inset;
};

} // namespace tarnu
