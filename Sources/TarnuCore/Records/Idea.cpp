#include "TarnuCore/Records/Idea.h"

namespace tarnu::Idea {

std::optional<QString> title(const JSON &idea)
{
    const JSON value = idea[u"title"];
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString status(const JSON &idea)
{
    return idea[u"status"].toString(QStringLiteral("open"));
}

QString description(const JSON &idea)
{
    return idea[u"description"].toString();
}

QString authorName(const JSON &idea)
{
    return idea[u"authorName"].toString();
}

QString authorImageUrl(const JSON &idea)
{
    return idea[u"authorImageUrl"].toString();
}

QList<JSON> list(const std::optional<JSON> &result)
{
    if (!result || !result->isArray())
        return {};
    const auto elements = result->elements();
    return QList<JSON>(elements.begin(), elements.end());
}

QStringList ids(const std::optional<JSON> &result)
{
    QStringList out;
    if (!result || !result->isArray())
        return out;
    out.reserve(result->size());
    for (const JSON &idea : *result)
        out.append(idea.id());
    return out;
}

QStringList ids(const QList<JSON> &ideas)
{
    QStringList out;
    out.reserve(ideas.size());
    for (const JSON &idea : ideas)
        out.append(idea.id());
    return out;
}

} // namespace tarnu::Idea
