// A symbol of the icon set drawn at a point size in a palette colour: the check marks of polls and
// checklists, the arrows of links.
#pragma once

#include "TarnuCore/Tokens.h"

#include <QString>
#include <QWidget>

namespace tarnu {

class BodyMark final : public QWidget {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;
    struct Look {
        qreal size = 0; // in points
        PaletteColor color = &ColorScheme::ink;
    };
    BodyMark(const QString &name, Look look, QWidget *parent = nullptr);
    void setSymbol(const QString &name, PaletteColor color);
    QString symbol() const { return m_name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    qreal m_size;
    PaletteColor m_color;
};

} // namespace tarnu
