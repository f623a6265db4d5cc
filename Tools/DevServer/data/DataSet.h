// The in-memory data set: named tables of JSON documents, seeded from a fixture file.
#pragma once

#include <QElapsedTimer>

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <map>

namespace tarnu::devserver {

class DataSet {
public:
    using Table = QList<QJsonObject>;
    using Tables = std::map<QString, Table>;

    // Reads a fixture: {"demoUser": subject, "tables": {name: [documents]}, "generatedIdeas": [...]}.
    // Time members may be written {"$now": "-2h"} (also "+1d", "-30m", "-15s", "0"): milliseconds
    // relative to loading. "generatedIdeas" describes spaces too large to write out (DataSet.cpp).
    bool load(const QString &path, QString *error);
    // Back to the fixture as it was loaded (times are worked out afresh).
    void reset();
    // Works the relative times out from `ms` (since 1970) rather than from the moment of loading;
    // the data set's present then starts there and moves on with the clock.
    void holdNow(std::optional<qint64> ms);
    // The present for the data set's times (ms since 1970): the clock's, or the held moment moved
    // on by the time since it was held.
    qint64 now() const;

    QString demoSubject() const { return m_demoSubject; }

    Table &table(const QString &name) { return m_tables[name]; }
    // The rows of a table (an empty table when there is none).
    const Table &rows(const QString &name) const;
    QJsonObject *find(const QString &table, const QString &id);
    const QJsonObject *find(const QString &table, const QString &id) const;
    // Inserts a document, giving it "_id" (unless it has one) and "_creationTime"; returns the id.
    QString insert(const QString &table, QJsonObject document);
    bool remove(const QString &table, const QString &id);

    // Whole-state copies for rolling a failed mutation back; cheap thanks to implicit sharing.
    Tables snapshot() const { return m_tables; }
    void restore(Tables tables) { m_tables = std::move(tables); }

    // The commit timestamp (ns since 1970) of the latest write; strictly increasing.
    quint64 latestTs() const { return m_latestTs; }
    quint64 commit();

    static QString newId(const QString &prefix);

private:
    bool apply(const QJsonObject &fixture, QString *error);

    QJsonObject m_fixture;
    std::optional<qint64> m_heldNow;
    QElapsedTimer m_sinceHeld;
    QString m_demoSubject;
    Tables m_tables;
    quint64 m_latestTs = 0;
};

} // namespace tarnu::devserver
