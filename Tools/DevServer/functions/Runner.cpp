/*
 * Runs one call of a registered function through the backend's steps. The path is made canonical
 * and looked up, and the kind must match. The wire arguments are then unwrapped and validated, and
 * a pending injected failure is spent before any body runs. Mutations snapshot the data set first,
 * commit when the body returns and restore the snapshot when it throws, so a failed mutation
 * leaves no writes; queries and actions neither snapshot nor commit.
 */
#include "functions/Runner.h"

#include "Options.h"
#include "data/DataSet.h"
#include "sync/Wire.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace tarnu::devserver {

namespace {

QString typeName(ArgType type)
{
    switch (type) {
    case ArgType::String:
        return QStringLiteral("v.string()");
    case ArgType::Number:
        return QStringLiteral("v.float64()");
    case ArgType::Boolean:
        return QStringLiteral("v.boolean()");
    case ArgType::StringArray:
        return QStringLiteral("v.array(v.string())");
    case ArgType::Object:
        return QStringLiteral("v.object()");
    case ArgType::Any:
        return QStringLiteral("v.any()");
    }
    return {};
}

// Number takes whatever decodeFloat reads, a plain JSON number or a {"$float"} object; Object
// refuses objects that decode as a wire int64 or float64, so a {"$integer"} value never passes as
// v.object().
bool fits(ArgType type, const QJsonValue &value)
{
    switch (type) {
    case ArgType::String:
        return value.isString();
    case ArgType::Number:
        return decodeFloat(value).has_value();
    case ArgType::Boolean:
        return value.isBool();
    case ArgType::StringArray: {
        if (!value.isArray())
            return false;
        for (const QJsonValue &element : value.toArray()) {
            if (!element.isString())
                return false;
        }
        return true;
    }
    case ArgType::Object:
        return value.isObject() && !decodeInt64(value) && !decodeFloat(value);
    case ArgType::Any:
        return true;
    }
    return false;
}

// The backend's argument validator: every declared argument of the right type, nothing extra.
QString validate(const Function &function, const QJsonObject &args)
{
    // An empty result means the arguments pass. Otherwise the first problem is returned, and
    // declared arguments are checked in declaration order before any extra member is looked for.
    // So {"ideaId": 5, "foo": 1} against blocks:getByIdea reports the type of ideaId, not foo.
    for (const Arg &arg : function.args) {
        const QJsonValue value = args.value(arg.name);
        // An absent member is missing, but a member present with null is not: it goes on to the
        // type check below.
        if (value.isUndefined()) {
            if (arg.optional)
                continue;
            return QStringLiteral("ArgumentValidationError: Object is missing the required field `%1`.")
                .arg(arg.name);
        }
        if (!fits(arg.type, value)) {
            return QStringLiteral("ArgumentValidationError: Value does not match validator.\nPath: .%1\n"
                                  "Value: %2\nValidator: %3")
                .arg(arg.name, QString::fromUtf8(compactJson(value)), typeName(arg.type));
        }
    }
    for (auto it = args.begin(); it != args.end(); ++it) {
        const bool declared = std::any_of(
            function.args.begin(), function.args.end(), [&](const Arg &arg) { return arg.name == it.key(); });
        if (!declared) {
            return QStringLiteral("ArgumentValidationError: Object contains extra field `%1` that is not "
                                  "in the validator.")
                .arg(it.key());
        }
    }
    return {};
}

Outcome failure(const QString &message, QJsonValue data = QJsonValue::Undefined)
{
    Outcome outcome;
    outcome.error = message;
    outcome.errorData = std::move(data);
    return outcome;
}

} // namespace

Runner::Runner(DataSet &db, const ServerEnv &env)
    : m_db(db)
    , m_env(env)
{
}

// A scan of the users table in table order, where the first row with a matching subject wins;
// signed-out callers and subjects without a row get an empty id.
QString Runner::userIdFor(const Identity *identity) const
{
    if (!identity)
        return {};
    for (const QJsonObject &user : m_db.rows(QStringLiteral("users"))) {
        if (user.value(QStringLiteral("subject")).toString() == identity->subject)
            return user.value(QStringLiteral("_id")).toString();
    }
    return {};
}

Outcome Runner::run(
    FunctionKind kind, const QString &rawPath, const QJsonValue &args, const Identity *identity)
{
    const QString path = canonicalFunctionPath(rawPath);
    const Function *function = Registry::shared().find(path);
    if (!function)
        return failure(QStringLiteral("Could not find public function for '%1'.").arg(path));
    if (function->kind != kind) {
        return failure(QStringLiteral("Trying to execute %1 as %2, but it is defined as %3.")
                           .arg(path, kindName(kind), kindName(function->kind)));
    }

    QJsonObject argObject;
    // A bare object is taken as is, and undefined or null leave the arguments empty, so a call
    // without arguments still validates.
    if (args.isArray()) {
        const QJsonArray array = args.toArray();
        if (array.size() != 1 || !array.at(0).isObject())
            return failure(QStringLiteral("ArgumentValidationError: Expected exactly one object argument."));
        argObject = array.at(0).toObject();
    } else if (args.isObject()) {
        argObject = args.toObject();
    } else if (!args.isUndefined() && !args.isNull()) {
        return failure(QStringLiteral("ArgumentValidationError: Arguments must be an array of one object."));
    }
    if (const QString problem = checkConvexValue(argObject); !problem.isEmpty())
        return failure(problem);
    if (const QString problem = validate(*function, argObject); !problem.isEmpty())
        return failure(problem);

    // Only calls that passed validation spend an injected failure, so bad arguments leave the
    // count alone; with a count of 2 the next two valid calls fail and the entry is then erased.
    if (auto it = m_failures.find(path); it != m_failures.end() && it->count > 0) {
        const QString message = it->message;
        if (--it->count == 0)
            m_failures.erase(it);
        return failure(QStringLiteral("Uncaught Error: %1").arg(message));
    }

    FunctionContext context {m_db, m_env, identity, userIdFor(identity), m_db.now()};
    const bool writes = kind == FunctionKind::Mutation;
    DataSet::Tables before;
    // The counter rises before the body runs, so a mutation that throws still counts.
    if (writes) {
        before = m_db.snapshot();
        ++m_mutationsRun;
    }
    try {
        Outcome outcome;
        outcome.value = function->body(context, argObject);
        outcome.ok = true;
        if (outcome.value.isUndefined())
            outcome.value = QJsonValue::Null;
        if (writes) {
            outcome.committed = true;
            outcome.ts = m_db.commit();
        }
        return outcome;
    } catch (const FunctionError &error) {
        // Restoring the snapshot undoes every write the body made before it threw.
        if (writes)
            m_db.restore(std::move(before));
        // Data attached to the error travels in errorData and turns the message into a
        // ConvexError.
        if (!error.data().isUndefined())
            return failure(QStringLiteral("Uncaught ConvexError: %1").arg(error.message()), error.data());
        return failure(QStringLiteral("Uncaught Error: %1").arg(error.message()));
    } catch (const std::exception &error) {
        if (writes)
            m_db.restore(std::move(before));
        return failure(QStringLiteral("Uncaught Error: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

void Runner::injectFailure(const QString &path, int count, const QString &message)
{
    // A count of zero or less cancels the pending failure, and a positive count replaces any entry
    // already held for the path rather than adding to it. Both look up the canonical path, as run
    // does.
    if (count <= 0) {
        m_failures.remove(canonicalFunctionPath(path));
        return;
    }
    m_failures.insert(canonicalFunctionPath(path), {count, message});
}

} // namespace tarnu::devserver
