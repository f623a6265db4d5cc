/*
 * Reads members of an idea record through the Records readers, each falling back to a fixed
 * default when the member is missing or not a string, and turns a list query's result into its
 * elements or its ids. The overloads taking an optional accept a result that has not arrived yet
 * and give nothing for it.
 */
#include "TarnuCore/Records/Idea.h"

#include "TarnuCore/Records/Member.h"

namespace tarnu::Idea {

std::optional<QString> title(const JSON &idea)
{
    return Records::text(idea, "title");
}

QString status(const JSON &idea)
{
    // Only a missing or non-string "status" becomes "open"; any other string is returned as sent.
    return Records::text(idea, "status").value_or(QStringLiteral("open"));
}

QString description(const JSON &idea)
{
    return Records::text(idea, "description").value_or(QString());
}

QString authorName(const JSON &idea)
{
    return Records::text(idea, "authorName").value_or(QString());
}

QString authorImageUrl(const JSON &idea)
{
    return Records::text(idea, "authorImageUrl").value_or(QString());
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

// No array check is needed here: each element of the list gives one id, in the list's order.
QStringList ids(const QList<JSON> &ideas)
{
    QStringList out;
    out.reserve(ideas.size());
    for (const JSON &idea : ideas)
        out.append(idea.id());
    return out;
}

} // namespace tarnu::Idea
