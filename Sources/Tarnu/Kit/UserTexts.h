// Text that people wrote (names, titles, topics, snippets) inside the interface. It is shaped in
// its own direction, taken from its first strong letter, so an Arabic name keeps its order in the
// English interface and "Ready to launch?" keeps its question mark in the Arabic one; it starts at
// the interface's leading edge, is elided at its own end, and is never rich text. Inside a sentence
// of the interface it is isolated, so its direction does not reorder the words around it.
//
// These are the rules one line of it follows when painted (`UserTexts::paintLine`, `ShapedLine`);
// `UserText` (UserText.h) is the label for longer texts, `Txt::setUserText` the kit text.
#pragma once

#include "Tarnu/Kit/TextStyle.h"
#include "TarnuCore/Bidi.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextOption>

class QFontMetricsF;
class QPainter;

namespace tarnu {

namespace UserTexts {

// The direction of `text`, and `text` isolated for a sentence that quotes it (TarnuCore/Bidi).
using Bidi::direction;
using Bidi::isolate;
// `text` cut to `width` at its own end, the ellipsis after its last kept letter.
QString elided(const QString &text, const QFontMetricsF &metrics, qreal width);
// How one line of `text` is drawn: in its own direction (the interface's when it has no strong
// letter), at the interface's leading edge, on one line, with `vertical` alignment.
QTextOption lineOption(const QString &text, bool interfaceRtl, Qt::Alignment vertical = Qt::AlignVCenter);
// One line of `text` in `box` (in the widget's own coordinates), elided at its own end.
void paintLine(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
    bool interfaceRtl);
// The same in a named style and its ink.
void paintLine(
    QPainter &p, const QRectF &box, const QString &text, const TextStyle &style, bool interfaceRtl);

// One line of a user's text as paintLine draws it, kept while its text, font, width and
// direction stay: a row repainted for a hover, a fade or a neighbour shapes and elides nothing
// again. The colour is not part of it.
class ShapedLine {
public:
    void paint(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
        bool interfaceRtl);
    // The elided line for these; worked out only when one of them changed.
    const QString &shown(const QString &text, const QFont &font, qreal width, bool interfaceRtl);

    // How many lines any ShapedLine has worked out since the process started (for tests).
    static quint64 layouts();

private:
    QString m_text;
    QFont m_font;
    qreal m_width = -1;
    bool m_rtl = false;
    bool m_valid = false;
    QString m_shown;
    QTextOption m_option;
};

} // namespace UserTexts

} // namespace tarnu
