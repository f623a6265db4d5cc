// Runs registered functions the way the backend does: argument checks, transactions, errors.
#pragma once

#include "functions/Registry.h"

#include <QHash>
#include <QJsonValue>

namespace tarnu::devserver {

class DataSet;
struct ServerEnv;

struct Outcome {
    bool ok = false;
    QJsonValue value; // the result when ok
    QString error; // the error message otherwise
    QJsonValue errorData; // undefined unless the function threw with data
    bool committed = false; // a mutation that ran to its end (the data set may have changed)
    quint64 ts = 0; // its commit timestamp
};

class Runner {
public:
    Runner(DataSet &db, const ServerEnv &env);

    // `args` is the wire form: an array holding one object (a bare object is accepted too).
    Outcome run(FunctionKind kind, const QString &path, const QJsonValue &args, const Identity *identity);

    // Makes the next `count` runs of `path` fail with `message` (a test hook).
    void injectFailure(const QString &path, int count, const QString &message);
    void clearFailures() { m_failures.clear(); }

    // How many mutation bodies ran: a mutation answered from the de-duplication store does not count.
    int mutationsRun() const { return m_mutationsRun; }

    QString userIdFor(const Identity *identity) const;

private:
    struct Failure {
        int count = 0;
        QString message;
    };

    DataSet &m_db;
    const ServerEnv &m_env;
    QHash<QString, Failure> m_failures;
    int m_mutationsRun = 0;
};

} // namespace tarnu::devserver
