#include "TarnuCore/Body/BodyDoc.h"

namespace tarnu {

std::optional<BodyDoc> BodyDoc::parse(QByteArrayView utf8)
{
    // The decoder refuses nesting deeper than its own limit, so a hostile body cannot overflow
    // the stack here; the renderer caps how deep it draws on its own.
    const std::optional<JSON> root = JSON::parse(utf8);
    if (!root)
        return std::nullopt;
    BodyDoc doc;
    const JSON content = (*root)[QLatin1StringView("content")];
    doc.nodes.reserve(content.size());
    for (const JSON &node : content) {
        if (node[QLatin1StringView("type")].toString() == QLatin1StringView("ideaTitle"))
            continue;
        doc.nodes.append(node);
    }
    return doc;
}

std::optional<BodyDoc> BodyDoc::parse(const QString &text)
{
    return parse(QByteArrayView(text.toUtf8()));
}

} // namespace tarnu
