// The small texts the overlays paint themselves: menu section headers (the overline type) and
// key hints in menu rows and tooltips.
#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace tarnu::OverlayText {

struct Header {
    QFont font;
    double lineHeight = 0;
    bool arabic = false;
    // Upper-cased, except in Arabic, which has no case.
    QString shown(const QString &title) const;
};

// The overline type: its face, size and tracking (none in Arabic).
Header header(bool arabic);

// A key hint of the design's glyphs ("⌘K"), shown as pressed on this desktop, always left to
// right: its size and its painting, muted on light surfaces and faded on the dark tooltip.
QSizeF keyHintSize(const QString &keys);
void paintKeyHint(QPainter &p, const QRectF &rect, const QString &keys, bool onDark);

} // namespace tarnu::OverlayText
