// The backend functions the server knows, registered by the module files beside this one.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <stdexcept>

namespace tarnu::devserver {

class DataSet;
struct ServerEnv;

enum class FunctionKind { Query, Mutation, Action };
QString kindName(FunctionKind kind);

// What a validated argument may be. Number is the float64 of the wire (a plain JSON number or a
// {"$float"} object); an int64 ({"$integer"}) is a different type and is refused for it.
enum class ArgType { String, Number, Boolean, StringArray, Object, Any };

struct Arg {
    QString name;
    ArgType type = ArgType::Any;
    bool optional = false;
};

// The signed-in user of a call, as the verified session token tells it.
struct Identity {
    QString subject;
    QJsonObject claims;
    qint64 expiresAt = 0; // seconds since 1970
};

// An error a function throws on purpose; the caller sees "Uncaught Error: <message>".
class FunctionError : public std::runtime_error {
public:
    explicit FunctionError(const QString &message, QJsonValue data = QJsonValue::Undefined)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_data(std::move(data))
    {
    }
    QString message() const { return m_message; }
    QJsonValue data() const { return m_data; }

private:
    QString m_message;
    QJsonValue m_data;
};

struct FunctionContext {
    DataSet &db;
    const ServerEnv &env;
    const Identity *identity = nullptr; // null when signed out
    QString userId; // the "users" row of the identity, empty when none
    qint64 now = 0; // milliseconds since 1970

    // The caller's "users" row id; throws "Not signed in" without one.
    QString requireUser() const;
};

using FunctionBody = std::function<QJsonValue(FunctionContext &, const QJsonObject &)>;

struct Function {
    QString path;
    FunctionKind kind = FunctionKind::Query;
    QList<Arg> args;
    FunctionBody body;
};

class Registry {
public:
    static Registry &shared();
    // Returns true so a module can register from a namespace-scope initialiser.
    bool add(Function function);
    const Function *find(const QString &path) const;
    QStringList paths() const;

private:
    std::map<QString, Function> m_functions;
};

// Reads arguments that the validator has already checked.
QString argText(const QJsonObject &args, const QString &name, const QString &fallback = {});
double argNumber(const QJsonObject &args, const QString &name, double fallback = 0);
bool argBool(const QJsonObject &args, const QString &name, bool fallback = false);
QStringList argTexts(const QJsonObject &args, const QString &name);

} // namespace tarnu::devserver
