// Text that people wrote (names, titles, topics, snippets) inside the interface. It is shaped in
// its own direction, taken from its first strong letter, so an Arabic name keeps its order in the
// English interface and "Ready to launch?" keeps its question mark in the Arabic one; it starts at
// the interface's leading edge, is elided at its own end, and is never rich text. Inside a sentence
// of the interface it is isolated, so its direction does not reorder the words around it.
//
// The label for longer texts users wrote; one painted line follows the same rules (UserTexts.h).
#pragma once

#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/UserTexts.h"
#include "TarnuCore/Bidi.h"
#include "TarnuCore/Tokens.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTextOption>

#include <array>
#include <utility>

class QFontMetricsF;
class QPainter;
class QStyle;

namespace tarnu {

// A wrapped, optionally selectable text in a named style, for longer things users wrote (comments,
// answers, file names). Keeps the interface's direction around it and its own inside. It wraps
// between words, and inside a word that does not fit its line (a pasted address), so that all of
// it can be read.
class UserText final : public QLabel {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;

    // The text can be selected with the mouse and the keyboard.
    explicit UserText(const TextStyle &style, QWidget *parent = nullptr);

    void setUserText(const QString &text);
    // Another named style (a comment's text changes its size with its length, a decision its ink
    // once final).
    void setTextStyle(const TextStyle &style);
    const TextStyle &textStyle() const { return m_style; }
    // The direction the text is shaped in.
    Qt::LayoutDirection textDirection() const { return layoutDirection(); }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void restyle();
    void replace();
    // QLabel lays its text out word by word only, and says so to its text's document each time it
    // lays it out anew: once it has, the document is told to break inside long words as well. Done
    // before anything reads the laid-out lines (painting, measuring, selecting), once however many
    // changes came since.
    void keepWrap() const;

    // Everything a measure of the text depends on: a measure taken for one of these holds until
    // it changes.
    struct Measured {
        QString text;
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::Alignment alignment;
        bool wrap = true;
        int margin = 0;
        int indent = 0;
        QMargins contents;
        QSize least;
        QSize most;
        Qt::TextInteractionFlags interaction;
        Qt::TextFormat format = Qt::PlainText;
        int frame = 0;
        const QStyle *style = nullptr;
        quint64 faces = 0; // the bundled faces registered (Fonts::generation)
        friend bool operator==(const Measured &, const Measured &) = default;
    };
    // The text's heights at the widths last asked for, and its size hints: QLabel lays the whole
    // text out twice for each answer (at the width asked, then back at its own), and layouts ask
    // again and again while they settle and whenever a card is measured.
    struct Measures {
        Measured of;
        std::array<std::pair<int, int>, 4> heights {}; // (width, height), the newest first
        int heightCount = 0;
        QSize hint;
        QSize leastHint;
        bool hints = false;
    };
    // The measures kept for the text as it is now; false when none may be kept (the text is being
    // laid out anew, so QLabel answers in its own wrap mode).
    bool measuresHold() const;
    // The measures with both size hints taken (both at once: QLabel works them out together).
    const Measures &keptHints() const;
    void forgetMeasures() const;

    TextStyle m_style;
    bool m_placing = false;
    mutable bool m_rewrap = true; // QLabel will lay the text out anew
    mutable bool m_wrapping = false;
    mutable Measures m_measures;
    mutable bool m_measured = false; // m_measures.of was taken
    QPointer<QWidget> m_watched; // the parent whose direction is the interface's
};

} // namespace tarnu
