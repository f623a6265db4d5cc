// A one-point rule between rows or across a panel, with empty space before it on the leading side.
#pragma once

#include <QWidget>

#include "TarnuCore/Tokens.h"

namespace tarnu {

class Hairline : public QWidget {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;

    struct Options {
        qreal inset = 0; // from the leading edge
        // In `rule` between rows; panels that rule off whole sections pass `line`.
        PaletteColor color = &ColorScheme::rule;
    };
    explicit Hairline(QWidget *parent = nullptr);
    explicit Hairline(Options options, QWidget *parent = nullptr);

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
