#include "Tarnu/AddBlock/AddBlockForm.h"

#include "TarnuCore/Records/Block.h"

namespace tarnu::AddBlockForm {

int rowLimit(NewBlockKind kind)
{
    switch (kind) {
    case NewBlockKind::poll:
        return 5;
    case NewBlockKind::checklist:
        return 20;
    case NewBlockKind::highlight:
    case NewBlockKind::link:
        break;
    }
    return 0;
}

bool hasRows(NewBlockKind kind)
{
    return rowLimit(kind) > 0;
}

QStringList filled(const QStringList &items)
{
    QStringList kept;
    for (const QString &item : items) {
        const QString text = Block::trimmed(item);
        if (!text.isEmpty())
            kept << text;
    }
    return kept;
}

std::optional<QUrl> url(const QString &typed)
{
    QString text = Block::trimmed(typed);
    if (!text.isEmpty() && !text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    // Tolerant parsing, as typed addresses need: spaces in a path are encoded, a percent-encoded
    // or international host is read as the host it names; a host that cannot be one is refused.
    const QUrl parsed(text);
    if (!parsed.isValid())
        return std::nullopt;
    const QString scheme = parsed.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    if (parsed.host(QUrl::FullyEncoded).isEmpty())
        return std::nullopt;
    return parsed;
}

bool valid(const Input &input)
{
    switch (input.kind) {
    case NewBlockKind::poll:
        return !Block::trimmed(input.title).isEmpty() && filled(input.items).size() >= 2;
    case NewBlockKind::checklist:
        return !filled(input.items).isEmpty();
    case NewBlockKind::highlight:
        return !Block::trimmed(input.title).isEmpty();
    case NewBlockKind::link:
        return url(input.detail).has_value();
    }
    return false;
}

JSON content(const Input &input)
{
    switch (input.kind) {
    case NewBlockKind::poll:
        return Block::pollContent(input.title, input.items);
    case NewBlockKind::checklist:
        return Block::checklistContent(input.title, input.items);
    case NewBlockKind::highlight:
        return Block::decisionContent(input.title, input.detail);
    case NewBlockKind::link: {
        const std::optional<QUrl> address = url(input.detail);
        return Block::linkContent(address ? address->toString(QUrl::FullyEncoded) : QString(), input.title);
    }
    }
    return JSON::object(QList<JSON::Member> {});
}

} // namespace tarnu::AddBlockForm
