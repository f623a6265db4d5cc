// A text in a named style (TextStyle.h): the usual way the client shows text. Plain text only, wrapped at
// word boundaries, starting at the widget's leading edge. The client's own texts are laid out in the widget's
// direction; text people wrote (setUserText) in its own, as UserText.h describes.
#pragma once

#include <QFont>
#include <QWidget>

#include <array>

#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/TypeRule.h"

namespace tarnu {

class Txt : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    using PaletteColor = quint32 ColorScheme::*;

    explicit Txt(QWidget *parent = nullptr);
    // A named text style: its face, size, weight, line height and ink.
    explicit Txt(const QString &text, const TextStyle &style = Style::body, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    // The client's own text, laid out in the interface's direction.
    void setText(const QString &text);
    // Text that people wrote: shaped in its own direction and elided at its own end, still at the
    // interface's leading edge.
    void setUserText(const QString &text);
    bool isUserText() const { return m_userText; }
    // The direction the text is shaped in.
    Qt::LayoutDirection textDirection() const;
    // Another named style, for a text whose state changes its look (done, chosen, read); a change
    // of ink alone only repaints.
    void setTextStyle(const TextStyle &style);
    const TextStyle &textStyle() const { return m_style; }
    // The colour the text is drawn in now.
    QColor resolvedColor() const;

    // Horizontal alignment of the lines: Qt::AlignLeading (default), AlignHCenter or AlignTrailing.
    void setAlignment(Qt::Alignment a);
    // At most this many lines, the last one elided; 0 (default) for no limit.
    void setMaximumLines(int lines);

    // The font rule as it applies now (the style and the current language).
    TypeStyle style() const;
    // Whether the Arabic variant applies to this text.
    virtual bool arabic() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // What is drawn: the text as passed (Overline upper-cases it).
    virtual QString shownText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;
    void changed();

private:
    void init();

    struct Laid {
        QSizeF size;
        qreal naturalWidth = 0;
    };
    Laid layOut(
        qreal width, QPainter *painter = nullptr, const QRectF &rect = {}, bool wordsWhole = false) const;

    // Layouts ask a text its size at a width many times over while they settle: the last few
    // measures are kept while the text, its font and its directions stay what they were.
    struct Measure {
        qreal width = 0;
        bool wordsWhole = false;
        Laid laid;
    };
    struct MeasureKey {
        QString text;
        QFont font;
        qreal lineSpacing = 0;
        Qt::LayoutDirection textDirection = Qt::LeftToRight;
        friend bool operator==(const MeasureKey &, const MeasureKey &) = default;
    };
    mutable MeasureKey m_measuredFor;
    mutable std::array<Measure, 4> m_measures;
    mutable int m_measureCount = 0;
    mutable int m_measureNext = 0;

    QString m_text;
    TextStyle m_style = Style::body;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    int m_maxLines = 0;
    bool m_userText = false;
};

} // namespace tarnu
