// A one-point rule between rows or across a panel, with empty space before it on the leading side.
#pragma once

#include <QWidget>

#include "TarnuCore/Tokens.h"

namespace tarnu {

class Hairline : public QWidget {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;

    // In `rule` between rows; panels that rule off whole sections pass `line`.
    explicit Hairline(qreal inset = 0, QWidget *parent = nullptr, PaletteColor color = &ColorScheme::rule);

    qreal inset() const { return m_inset; }
    void setInset(qreal inset);

    QSize sizeHint() const override { return {int(m_inset) + 1, 1}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_inset;
    PaletteColor m_color;
};

} // namespace tarnu
