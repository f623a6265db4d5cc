// A space's letter mark: the first letter of its topic on a rounded square. Shown by the sidebar,
// the space screen and the menu-bar panel, each at its own size.
#pragma once

#include <QWidget>

class QPainter;

namespace tarnu {

class SpaceGlyph : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool selected READ selected WRITE setSelected)

public:
    // `plain`: the sidebar's and space screen's square; `soft`: the menu-bar panel's, a bold
    // letter on the soft accent.
    enum class Look { plain, soft };

    struct Options {
        qreal side = 0;
        bool selected = false;
    };
    SpaceGlyph(const QString &name, Options options, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    qreal side() const { return m_size; }
    Look look() const { return m_look; }
    void setLook(Look look);

    // The letter shown: the first character of `name` once spaces and tabs (not line breaks) are
    // trimmed from both ends, upper-cased; "·" when nothing is left. A letter keeps at most the
    // marks a text's letter may carry (TextBudget).
    static QString initial(const QString &name);
    const QString &shownInitial() const { return m_initial; }
    // Draws the mark in the square of side `size` at `origin` (the sidebar rows paint it inline).
    static void paint(QPainter &p, const QPointF &origin, const QString &name, bool selected, qreal size);
    // The same with the letter already worked out by initial(), for marks painted again and again.
    static void paintLetter(
        QPainter &p, const QPointF &origin, const QString &letter, bool selected, qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // Units of a topic looked at for its first letter: a letter and more marks than it may keep.
    static constexpr qsizetype kInitialWindow = 64;

    QString m_name;
    QString m_initial;
    bool m_selected;
    qreal m_size;
    Look m_look = Look::plain;
};

} // namespace tarnu
