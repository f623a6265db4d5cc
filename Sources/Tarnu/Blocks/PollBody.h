// The body of a poll: the question, then one row per option with its count and a bar as long as
// its share of all votes. A click votes for the option or withdraws the user's vote; the rows
// change only when the server's record does.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Blocks/ElementRows.h"
#include "Tarnu/Blocks/ListCount.h"
#include "Tarnu/Blocks/PollRow.h"
#include "Tarnu/Blocks/PollTally.h"

#include <QList>

class QVBoxLayout;

namespace tarnu {

class Txt;
class UserText;

class PollBody final : public RedrawnBody {
    Q_OBJECT
public:
    PollBody(const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent = nullptr);

    // The rows, by the options' ids: a row keeps its focus and hover while its option stays, and
    // its bar moves as its count changes.
    const QList<PollRow *> &rows() const { return m_rows.rows(); }
    // A click on the row at `index`: the vote, or its withdrawal when the option is the user's.
    void vote(int index);

private:
    void refresh() override;
    // Brings the rows up to the tally; the rows made before only when `redraw`, the tally being
    // new (else only the rows made since, a turn later, are written).
    void showRows(bool redraw = true);

    Objects m_objects;
    QVBoxLayout *m_layout;
    UserText *m_question;
    Txt *m_rest = nullptr; // counts the options past the rows drawn
    ElementRows<PollRow> m_rows;
    ListCount m_count;
    Poll::Tally m_tally;
    QStringList m_keys;
};

} // namespace tarnu
