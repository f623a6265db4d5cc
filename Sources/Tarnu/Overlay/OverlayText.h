// The small texts the overlays paint themselves: menu section headers (the overline type) and
// key hints in menu rows and tooltips, in the key-hint style as the kit's KeyHint draws it.
#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace tarnu {

class KeyHint;

namespace OverlayText {

struct Header {
    QFont font;
    double lineHeight = 0;
    bool arabic = false;
    // Upper-cased, except in Arabic, which has no case.
    QString shown(const QString &title) const;
    // How wide `title` is drawn (as shown).
    double width(const QString &title) const;
};

// The overline type by the kit's type rule: its face, size and tracking (none in Arabic).
Header header(bool arabic);

// A key hint's size and painting, from a KeyHint that holds the keys (`probe.setKeys`).
QSizeF hintSize(const KeyHint &probe);
void paintHint(QPainter &p, const QRectF &rect, const KeyHint &probe);

} // namespace OverlayText
} // namespace tarnu
