/*
 * Keeps the one table of backend functions and reads call arguments. Modules add functions to the
 * shared registry, keyed by path in a sorted map, so paths lists them in path order. The arg
 * helpers read arguments the validator has already passed and fall back when a member is absent or
 * of another type.
 */
#include "functions/Registry.h"

#include "sync/Wire.h"

#include <QJsonArray>

namespace tarnu::devserver {

QString kindName(FunctionKind kind)
{
    switch (kind) {
    case FunctionKind::Query:
        return QStringLiteral("Query");
    case FunctionKind::Mutation:
        return QStringLiteral("Mutation");
    case FunctionKind::Action:
        return QStringLiteral("Action");
    }
    return {};
}

QString FunctionContext::requireUser() const
{
    if (userId.isEmpty())
        throw FunctionError(QStringLiteral("Not signed in"));
    return userId;
}

Registry &Registry::shared()
{
    // Built on first use, so a module registering from a namespace-scope initialiser finds it
    // ready whatever the order of static initialisation.
    static Registry registry;
    return registry;
}

bool Registry::add(Function function)
{
    const QString path = function.path;
    // A second function with the same path replaces the first.
    m_functions[path] = std::move(function);
    return true;
}

const Function *Registry::find(const QString &path) const
{
    const auto it = m_functions.find(path);
    return it == m_functions.end() ? nullptr : &it->second;
}

QStringList Registry::paths() const
{
    QStringList result;
    for (const auto &[path, function] : m_functions)
        result.append(path);
    return result;
}

QString argText(const QJsonObject &args, const QString &name, const QString &fallback)
{
    const QJsonValue value = args.value(name);
    return value.isString() ? value.toString() : fallback;
}

double argNumber(const QJsonObject &args, const QString &name, double fallback)
{
    const auto value = decodeFloat(args.value(name));
    return value ? *value : fallback;
}

bool argBool(const QJsonObject &args, const QString &name, bool fallback)
{
    const QJsonValue value = args.value(name);
    return value.isBool() ? value.toBool() : fallback;
}

QStringList argTexts(const QJsonObject &args, const QString &name)
{
    QStringList result;
    // A missing member gives an empty list, and elements that are not strings become empty
    // strings.
    for (const QJsonValue &value : args.value(name).toArray())
        result.append(value.toString());
    return result;
}

} // namespace tarnu::devserver
