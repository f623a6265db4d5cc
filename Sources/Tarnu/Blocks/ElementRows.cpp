#include "Tarnu/Blocks/ElementRows.h"

#include "TarnuCore/Records/Member.h"

namespace tarnu {

QStringList elementKeys(std::span<const JSON> elements)
{
    // Only the elements that can get a row are keyed: the rest of a long list is never read.
    const qsizetype count = std::min(qsizetype(elements.size()), kMaxElementRows);
    QStringList keys;
    keys.reserve(count);
    QHash<QString, int> met;
    for (qsizetype i = 0; i < count; ++i) {
        const JSON *id = Records::peek(elements[size_t(i)], QLatin1StringView("id"), JSON::Kind::Number);
        // Seventeen digits tell every two numbers apart.
        QString key = id ? QString::number(id->toDouble(), 'g', 17) : QStringLiteral("@%1").arg(i);
        const int times = met[key]++;
        if (times > 0)
            key += QStringLiteral("/%1").arg(times);
        keys.append(key);
    }
    return keys;
}

} // namespace tarnu
