#include "Tarnu/Blocks/PollTally.h"

#include "Tarnu/Blocks/BlockBody.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Member.h"

#include <algorithm>

namespace tarnu::Poll {

Tally tally(const JSON &content, const QString &myId)
{
    Tally t;
    t.open = !Block::pollClosed(content);
    const JSON options = Records::member(content, "options", JSON::Kind::Array);
    if (!options.isArray())
        return t;
    t.optionCount = options.size();
    // Every option is counted, read in place; only the drawn ones are read further.
    const std::span<const JSON> all = options.elements();
    for (qsizetype i = 0; i < qsizetype(all.size()); ++i) {
        const qsizetype count = Block::voteCount(all[size_t(i)]);
        t.total += count;
        t.leadingCount = std::max(t.leadingCount, count);
    }
    const qsizetype drawn = std::min(qsizetype(all.size()), kMaxElementRows);
    t.options.reserve(drawn);
    for (qsizetype i = 0; i < drawn; ++i) {
        const JSON &option = all[size_t(i)];
        Option o;
        o.option = option;
        o.text = Block::text(option, "text");
        o.count = Block::voteCount(option);
        o.mine
            = o.count > 0 && Block::containsUser(Records::member(option, "votes", JSON::Kind::Array), myId);
        t.options.append(o);
    }
    t.denominator = std::max<qsizetype>(t.total, 1);
    for (Option &o : t.options) {
        o.share = std::clamp(double(o.count) / double(t.denominator), 0.0, 1.0);
        o.leading = t.leadingCount >= 1 && o.count == t.leadingCount;
    }
    return t;
}

} // namespace tarnu::Poll
