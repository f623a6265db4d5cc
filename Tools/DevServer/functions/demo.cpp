// Small functions that exercise the protocol itself: counters, echo, failures, identity.
#include "data/DataSet.h"
#include "functions/Registry.h"
#include "sync/Wire.h"

#include <QJsonArray>

namespace tarnu::devserver {

namespace {

// Registers small functions that exercise the protocol rather than the app: a named counter that
// can be read and incremented, an echo, a deliberate failure and an identity probe. Counters live
// as rows in a "counters" table, keyed by a "name" field that counterRow finds with a linear scan,
// returning a pointer into the table or null. The counter functions send integers through
// encodeInt64, so clients meet the int64 wire encoding, and demo:fail sends a FunctionError
// carrying optional data. Registration happens while the program loads static data, through the
// initializer of the unused flag.
QJsonObject *counterRow(DataSet &db, const QString &name)
{
    for (QJsonObject &row : db.table(QStringLiteral("counters"))) {
        if (row.value(QStringLiteral("name")).toString() == name)
            return &row;
    }
    return nullptr;
}

[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

    registry.add({QStringLiteral("demo:counter"), FunctionKind::Query,
        {{QStringLiteral("name"), ArgType::String, true}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            // "default" is the fallback name passed to argText.
            const QString name = argText(args, QStringLiteral("name"), QStringLiteral("default"));
            const QJsonObject *row = counterRow(context.db, name);
            // Reading a counter that does not exist yields 0 without creating a row.
            const double value = row ? row->value(QStringLiteral("value")).toDouble() : 0;
            // The same value goes out twice: once as a plain number and once as an int64. The
            // qint64 cast truncates, so 2.7 gives 2.
            return QJsonObject {{QStringLiteral("name"), name}, {QStringLiteral("value"), value},
                {QStringLiteral("asInteger"), encodeInt64(qint64(value))}};
        }});

    // Returns the new value as an int64 so that clients meet the {"$integer"} encoding.
    registry.add({QStringLiteral("demo:increment"), FunctionKind::Mutation,
        {{QStringLiteral("name"), ArgType::String, true}, {QStringLiteral("by"), ArgType::Number, true}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            const QString name = argText(args, QStringLiteral("name"), QStringLiteral("default"));
            // The step falls back to 1.
            const double by = argNumber(args, QStringLiteral("by"), 1);
            QJsonObject *row = counterRow(context.db, name);
            if (!row) {
                context.db.insert(QStringLiteral("counters"),
                    {{QStringLiteral("name"), name}, {QStringLiteral("value"), 0.0}});
                // insert hands back an id, not a pointer, so the new row is found again to get a
                // pointer into the table.
                row = counterRow(context.db, name);
            }
            // The stored value keeps its fraction but the answer does not: 5 plus a step of 2.5
            // stores 7.5 and returns the int64 7.
            const double value = row->value(QStringLiteral("value")).toDouble() + by;
            row->insert(QStringLiteral("value"), value);
            return encodeInt64(qint64(value));
        }});

    registry.add({QStringLiteral("demo:echo"), FunctionKind::Query,
        {{QStringLiteral("value"), ArgType::Any, true}},
        [](FunctionContext &, const QJsonObject &args) -> QJsonValue {
            // An absent key is undefined, which JSON cannot carry, so it comes back as null. An
            // explicit null also comes back as null.
            return args.value(QStringLiteral("value")).isUndefined() ? QJsonValue(QJsonValue::Null)
                                                                     : args.value(QStringLiteral("value"));
        }});

    registry.add({QStringLiteral("demo:fail"), FunctionKind::Mutation,
        {{QStringLiteral("message"), ArgType::String, true}, {QStringLiteral("data"), ArgType::Any, true}},
        [](FunctionContext &, const QJsonObject &args) -> QJsonValue {
            // "Demo failure" is the fallback message, and data is passed through as given,
            // undefined when absent.
            throw FunctionError(argText(args, QStringLiteral("message"), QStringLiteral("Demo failure")),
                args.value(QStringLiteral("data")));
        }});

    registry.add({QStringLiteral("demo:whoami"), FunctionKind::Query, {},
        [](FunctionContext &context, const QJsonObject &) -> QJsonValue {
            if (!context.identity)
                return QJsonValue::Null;
            // A caller can have an identity without a user id, in which case userId is null while
            // subject is still set.
            return QJsonObject {{QStringLiteral("subject"), context.identity->subject},
                {QStringLiteral("userId"),
                    context.userId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(context.userId)}};
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
