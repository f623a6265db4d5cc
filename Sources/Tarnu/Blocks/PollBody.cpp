/*
 * The constructor puts the question at index 0 of the layout and has ElementRows place option rows
 * from index 1, after the question in Tab order. refresh reads the poll with Poll::read, counts
 * every option through ListCount, possibly over several turns, and when done swaps in the tally
 * and keys and calls showRows. ElementRows calls back showRows(false) when rows were left to make,
 * so only those new rows are written then. vote maps a clicked row back to its option and writes
 * the vote change. A change of user or of copy runs refresh again.
 */
#include "Tarnu/Blocks/PollBody.h"

#include "Tarnu/Blocks/BlockWrites.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Session/Session.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Member.h"

#include <QVBoxLayout>

#include <memory>

namespace tarnu {

PollBody::PollBody(const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent)
    : RedrawnBody(block, rights, parent)
    , m_objects(objects)
    , m_layout(new QVBoxLayout(this))
    , m_question(new UserText(Style::title, this))
    , m_rows(
          m_layout, 1, m_question,
          [this] {
              auto *row = new PollRow(this);
              // The row's index is looked up at click time, since rows move as options move; a row
              // no longer listed gives -1, which vote ignores.
              connect(row, &QAbstractButton::clicked, this, [this, row] { vote(int(rows().indexOf(row))); });
              return row;
          },
          [this] { showRows(false); })
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_layout->addWidget(m_question);
    connect(objects.session, &Session::meChanged, this, &PollBody::refresh);
    connect(objects.prefs, &Prefs::copyChanged, this, &PollBody::refresh);
    refresh();
}

void PollBody::refresh()
{
    const JSON content = Block::content(m_block);
    m_question->setUserText(Block::text(content, "question"));
    // This id decides which options are the user's.
    const QString me = Block::text(m_objects.session->me(), "_id");
    // The rows change once every option is counted: the shares need all the votes (the rows made
    // before stay as they were until then).
    const JSON options = Records::member(content, "options", JSON::Kind::Array);
    // The tally is shared between the count parts and done, which may run on later turns; options
    // is captured by value so they count one record, and a refresh meanwhile restarts m_count and
    // drops this count.
    auto tally = std::make_shared<Poll::Tally>(Poll::read(content, me));
    m_count.start(
        options.size(),
        [tally, options](qsizetype from, qsizetype to) { Poll::count(*tally, options, from, to); },
        [this, tally, keys = elementKeys(options.elements())] {
            Poll::finish(*tally);
            // The body's tally changes only once whole, so rows never show shares of a partial
            // count.
            m_tally = std::move(*tally);
            m_keys = keys;
            showRows();
        });
}

void PollBody::showRows(bool redraw)
{
    const Copy copy = m_objects.prefs->copy();
    // Rows present before follow are the kept ones; only the others are new.
    const QList<PollRow *> before = rows();
    m_rows.follow(m_keys);
    for (qsizetype i = 0; i < rows().size(); ++i) {
        PollRow *row = rows()[i];
        const bool kept = before.contains(row);
        // On a continuation turn kept rows already show the current tally and are skipped.
        if (kept && !redraw)
            continue;
        // follow shows at most the first kMaxElementRows keys and the tally holds the same first
        // options, so row i reads option i.
        const Poll::Option &option = m_tally.options[i];
        // A kept row's bar moves from its old share; a new row's bar starts at its share.
        row->setOption(option, copy.number(option.count), kept ? Animate::Yes : Animate::No);
        // Readers hear the count as what it is; told again only when it changes.
        const QString votes
            = Copy::fill(copy[u"mac.a11y.votes"], {{QStringLiteral("count"), copy.number(option.count)}});
        if (row->accessibleDescription() != votes)
            row->setAccessibleDescription(votes);
        // Rows take clicks only while the poll is open and the user may comment; vote checks the
        // same state.
        row->setEnabled(m_tally.open && m_rights.canComment);
    }
    countRest(m_rest, this, m_layout, m_tally.optionCount, copy);
}

void PollBody::vote(int index)
{
    // A stale index or a disabled row is ignored.
    if (index < 0 || index >= rows().size() || !rows()[index]->isEnabled())
        return;
    const Poll::Option &option = rows()[index]->option();
    // An option whose id stands for no whole number cannot be voted for.
    if (auto write = BlockWrites::setPollVote(m_block, option.option, !option.mine))
        tarnu::write(m_objects, *write);
}

} // namespace tarnu
