#include "Tarnu/Blocks/ElementRows.h"

#include "TarnuCore/Records/Member.h"

#include <algorithm>
#include <cmath>

namespace tarnu {

QStringList elementKeys(std::span<const JSON> elements)
{
    // Only the elements that can get a row are keyed: the rest of a long list is never read.
    const qsizetype count = std::min(qsizetype(elements.size()), kMaxElementRows);
    QStringList keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const JSON *id = Records::peek(elements[size_t(i)], QLatin1StringView("id"), JSON::Kind::Number);
        if (!id) {
            keys.append(QStringLiteral("@%1").arg(i));
            continue;
        }
        // A whole id is written as one (the common case, and quick); any other with seventeen
        // digits, which tell every two numbers apart.
        const double value = id->toDouble();
        const bool whole = std::abs(value) < 1e15 && double(qint64(value)) == value;
        keys.append(whole ? QString::number(qint64(value)) : QString::number(value, 'g', 17));
    }
    // Ids are meant to be distinct: repeats are looked for in order only when sorting finds one.
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.cbegin(), sorted.cend()) == sorted.cend())
        return keys;
    QHash<QString, int> met;
    for (QString &key : keys) {
        const int times = met[key]++;
        if (times > 0)
            key += QStringLiteral("/%1").arg(times);
    }
    return keys;
}

} // namespace tarnu
