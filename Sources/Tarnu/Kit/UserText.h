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
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTextOption>

class QFontMetricsF;
class QPainter;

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
    // lays it out anew: once it has, the document is told to break inside long words as well.
    void keepWrap() const;

    TextStyle m_style;
    bool m_placing = false;
    mutable bool m_rewrap = true; // QLabel will lay the text out anew
    mutable bool m_wrapping = false;
    QPointer<QWidget> m_watched; // the parent whose direction is the interface's
};

} // namespace tarnu
