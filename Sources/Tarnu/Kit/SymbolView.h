// One named symbol as a small fixed-size view, tinted from the palette and mirrored with the
// layout where the symbol points along the reading direction.
#pragma once

#include <QWidget>

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "TarnuCore/Tokens.h"

namespace tarnu {

class SymbolView final : public QWidget, public Accessible::Described {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;

    struct Look {
        qreal size = 0; // in points, as "the system font at that size"
        PaletteColor color = &ColorScheme::ink;
        Symbols::Weight weight = Symbols::Weight::Regular;
        qreal frameWidth = 0; // widens the box (none: the symbol's own)
    };
    SymbolView(const QString &name, Look look, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    void setColor(PaletteColor color);
    PaletteColor color() const { return m_color; }

    QSize sizeHint() const override;

    // Decoration: the text beside the symbol says what it means, so readers skip it.
    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    void addAccessibleState(QAccessible::State &state) const override { state.invisible = true; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    qreal m_pointSize;
    PaletteColor m_color;
    Symbols::Weight m_weight;
    qreal m_frameWidth;
};

} // namespace tarnu
