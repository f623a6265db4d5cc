// A poll's options counted: each drawn option's votes, its share of all votes and whether it
// leads, over every option the record holds.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QString>

namespace tarnu::Poll {

struct Option {
    JSON option;
    QString text;
    qsizetype count = 0;
    double share = 0; // count ÷ the denominator, 0…1
    bool leading = false; // tied for the most votes, with at least one
    bool mine = false;
};

struct Tally {
    QList<Option> options; // the first kMaxElementRows, those drawn; counted over all of them
    qsizetype optionCount = 0; // all the options
    qsizetype total = 0;
    qsizetype denominator = 1; // the total, at least 1
    qsizetype leadingCount = 0;
    bool open = true;
};

// The poll's options as the content holds them, counted for the user `myId`.
Tally tally(const JSON &content, const QString &myId);

// The same in parts, for a list counted over several turns: `read` takes the drawn options and
// what the content says of the poll, `count` adds the options `from`…`to`-1 of `options` (the
// content's list) to the totals, and `finish`, once every option was counted, gives the shares.
Tally read(const JSON &content, const QString &myId);
void count(Tally &tally, const JSON &options, qsizetype from, qsizetype to);
void finish(Tally &tally);

} // namespace tarnu::Poll
