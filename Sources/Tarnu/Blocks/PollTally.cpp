/*
 * A poll's tally is built in three steps: read takes the open state and the first kMaxElementRows
 * options with their text, count and whether the user voted; count adds any range of options to
 * the total and the highest count; finish turns those totals into each drawn option's share and
 * lead. tally runs all three at once over every option.
 */
#include "Tarnu/Blocks/PollTally.h"

#include "Tarnu/Blocks/BlockBody.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Member.h"

#include <algorithm>

namespace tarnu::Poll {

Tally tally(const JSON &content, const QString &myId)
{
    Tally t = read(content, myId);
    const JSON options = Records::member(content, "options", JSON::Kind::Array);
    count(t, options, 0, options.size());
    finish(t);
    return t;
}

Tally read(const JSON &content, const QString &myId)
{
    Tally t;
    t.open = !Block::pollClosed(content);
    const JSON options = Records::member(content, "options", JSON::Kind::Array);
    // Content without an options array gives no options; finish then divides by 1.
    if (!options.isArray())
        return t;
    t.optionCount = options.size();
    // Only the drawn options are read further than their count.
    const std::span<const JSON> all = options.elements();
    const qsizetype drawn = std::min(qsizetype(all.size()), kMaxElementRows);
    t.options.reserve(drawn);
    for (qsizetype i = 0; i < drawn; ++i) {
        const JSON &option = all[size_t(i)];
        Option o;
        o.option = option;
        o.text = Block::text(option, "text");
        o.count = Block::voteCount(option);
        // The votes list is searched only when the option has votes.
        o.mine
            = o.count > 0 && Block::containsUser(Records::member(option, "votes", JSON::Kind::Array), myId);
        t.options.append(o);
    }
    return t;
}

void count(Tally &tally, const JSON &options, qsizetype from, qsizetype to)
{
    // Read in place: every option is counted.
    const std::span<const JSON> all = options.elements();
    // The range is clamped to the list: from 0 to 250 over 120 options counts the 120.
    to = std::min(to, qsizetype(all.size()));
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to; ++i) {
        const qsizetype votes = Block::voteCount(all[size_t(i)]);
        tally.total += votes;
        tally.leadingCount = std::max(tally.leadingCount, votes);
    }
}

void finish(Tally &tally)
{
    // Counts 3 and 1 give total 4, shares 0.75 and 0.25; with no votes the denominator is 1 and
    // each share 0.
    tally.denominator = std::max<qsizetype>(tally.total, 1);
    for (Option &o : tally.options) {
        o.share = std::clamp(double(o.count) / double(tally.denominator), 0.0, 1.0);
        // The highest count is taken over all options, drawn or not; ties all lead, and with no
        // votes none does.
        o.leading = tally.leadingCount >= 1 && o.count == tally.leadingCount;
    }
}

} // namespace tarnu::Poll
