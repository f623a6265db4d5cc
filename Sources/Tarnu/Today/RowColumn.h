// The rows inside one card of the today page, re-stacked in the order given, with a hairline
// before every row but the first. The rows themselves are kept by whoever hands them in: moving
// one here keeps its focus and hover.
#pragma once

#include <QList>

class QWidget;

namespace tarnu {

class Card;
class Hairline;

class RowColumn {
public:
    struct Options {
        qreal ruleInset = 0; // the hairlines' leading inset
    };
    RowColumn(Card *card, Options options);

    Card *card() const { return m_card; }
    // Shows `rows`, in order; rows shown before and not among them are hidden.
    void show(const QList<QWidget *> &rows);
    int hairlines() const;

private:
    Card *m_card;
    qreal m_inset;
    QList<QWidget *> m_rows;
    QList<Hairline *> m_hairlines;
};

} // namespace tarnu
