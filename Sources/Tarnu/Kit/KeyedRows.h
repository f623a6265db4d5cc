// The rows of a list of server records, kept by the records' ids across live updates: a record
// that stays keeps its row widget (with its hover, focus, selection, typed text and open menu),
// a moved record moves its row, a new record gets a new row and a record that goes takes its row
// with it. Nothing is rebuilt because the list around it changed.
#pragma once

#include "TarnuCore/JSON.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QBoxLayout;
class QWidget;

namespace tarnu {

class KeyedRows {
public:
    // Builds the row of a record seen for the first time.
    using Make = std::function<QWidget *(const JSON &record)>;
    // Brings an existing row up to date with its record's latest value; also called right after
    // `make`, so a row is written in one place.
    using Refresh = std::function<void(QWidget *row, const JSON &record)>;
    // The key of a record; JSON::id unless given.
    using Key = std::function<QString(const JSON &record)>;

    explicit KeyedRows(Make make, Refresh refresh = {}, Key key = {});
    // Deletes the rows it holds that no widget owns; the others go with their parent.
    ~KeyedRows();
    KeyedRows(const KeyedRows &) = delete;
    KeyedRows &operator=(const KeyedRows &) = delete;

    // Makes the rows follow `records`, in their order. A key repeated later in the list keeps
    // only its first place. Rows of keys no longer present are hidden and deleted (later, so a
    // row may remove itself from inside one of its own handlers). Returns the rows, in order.
    const QList<QWidget *> &update(const QList<JSON> &records);

    // Places the rows in `layout`, in order, from index `start` on: a row already at its place
    // stays untouched, one elsewhere is moved, one not yet in the layout is inserted and shown.
    void arrange(QBoxLayout *layout, int start = 0) const;

    const QList<QWidget *> &rows() const { return m_rows; }
    const QStringList &keys() const { return m_keys; }
    // The row of `key`, or null.
    QWidget *row(const QString &key) const;
    // The record the row of `key` was last refreshed from (null when there is none).
    JSON record(const QString &key) const;
    // Deletes every row.
    void clear();

private:
    QString keyOf(const JSON &record) const;

    Make m_make;
    Refresh m_refresh;
    Key m_key;
    struct Entry {
        QPointer<QWidget> row;
        JSON record; // as last refreshed
        quint64 seen = 0; // the update that last listed it
    };
    QHash<QString, Entry> m_entries;
    quint64 m_update = 0;
    QList<QWidget *> m_rows;
    QStringList m_keys;
};

} // namespace tarnu
