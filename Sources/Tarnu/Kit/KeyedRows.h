// The rows of a list, kept by their items' keys across live updates: an item that stays keeps its
// row widget (with its hover, focus, selection, typed text and open menu), a moved item moves its
// row, a new item gets a new row and an item that goes takes its row with it. Nothing is rebuilt
// because the list around it changed, and a row whose item is as it was is not touched at all.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <concepts>
#include <functional>

class QBoxLayout;

namespace tarnu {

// What every keyed list does with its widgets, whatever its keys and items are.
namespace KeyedRowsCore {
// Places `rows` in `layout`, in order, from index `start` on: a row already at its place stays
// untouched, one elsewhere is moved, one not yet in the layout is inserted and shown.
void arrange(const QList<QWidget *> &rows, QBoxLayout *layout, int start);
// A row whose item left: hidden now, deleted on a later turn, so that a row may remove itself
// from inside one of its own handlers.
void retire(QWidget *row);
// A row left when its list goes: deleted when no widget owns it; the others go with their parent
// (usually the list's owner, being torn down, whose handlers must not wake now).
void release(QWidget *row);
} // namespace KeyedRowsCore

template<typename Key, typename Item> class KeyedRowsOf {
public:
    // The key of an item: rows are kept by it.
    using KeyOf = std::function<Key(const Item &item)>;
    // Builds the row of an item seen for the first time.
    using Make = std::function<QWidget *(const Item &item)>;
    // Brings an existing row up to date with its item's latest value; also called right after
    // `make`, so a row is written in one place.
    using Refresh = std::function<void(QWidget *row, const Item &item)>;
    // Whether two values of an item draw the same row; `==` unless given (never, without one).
    using Same = std::function<bool(const Item &a, const Item &b)>;

    KeyedRowsOf(KeyOf key, Make make, Refresh refresh = {}, Same same = {})
        : m_key(std::move(key))
        , m_make(std::move(make))
        , m_refresh(std::move(refresh))
        , m_same(std::move(same))
    {
        if constexpr (std::equality_comparable<Item>) {
            if (!m_same)
                m_same = [](const Item &a, const Item &b) { return a == b; };
        }
    }
    ~KeyedRowsOf()
    {
        for (const Entry &entry : std::as_const(m_entries))
            KeyedRowsCore::release(entry.row);
    }
    KeyedRowsOf(const KeyedRowsOf &) = delete;
    KeyedRowsOf &operator=(const KeyedRowsOf &) = delete;

    // Makes the rows follow `items`, in their order. A key repeated later in the list keeps only
    // its first place. A row is refreshed when it is new or its item changed (or after
    // `redrawAll`). Rows of keys no longer present are retired. Returns the rows, in order.
    //
    // With `mostMade` at zero or more, no more rows than that are made in this update: the rows
    // answered then stop before the first item still without one (`left()` counts the items after
    // them), and the rows of later items are kept, unrefreshed, for an update to come.
    const QList<QWidget *> &update(const QList<Item> &items, qsizetype mostMade = -1)
    {
        // One lookup an item: its entry is found or made, and marked as seen in this update.
        ++m_update;
        QList<QWidget *> rows;
        QList<Key> keys;
        rows.reserve(items.size());
        keys.reserve(items.size());
        qsizetype made = 0;
        m_left = 0;
        for (const Item &item : items) {
            Key key = m_key(item);
            if (m_left > 0) {
                // Past the rows made now: a row that exists is kept for later.
                if (const auto it = m_entries.find(key); it != m_entries.end())
                    it->seen = m_update;
                ++m_left;
                continue;
            }
            Entry &entry = m_entries[key];
            if (entry.seen == m_update)
                continue;
            // Made anew when it never existed, or when someone else deleted it.
            const bool fresh = !entry.row;
            if (fresh && mostMade >= 0 && made >= mostMade) {
                // Left unseen, the empty entry goes with the retired ones below.
                m_left = 1;
                continue;
            }
            entry.seen = m_update;
            if (fresh) {
                entry.row = m_make(item);
                ++made;
            }
            if (fresh || m_redraw || !m_same || !m_same(entry.item, item)) {
                entry.item = item;
                if (m_refresh)
                    m_refresh(entry.row, item);
            }
            rows.append(entry.row);
            keys.append(std::move(key));
        }
        QList<QPointer<QWidget>> retired;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->seen == m_update) {
                ++it;
                continue;
            }
            retired.append(it->row);
            it = m_entries.erase(it);
        }
        // Rows left for a later update are redrawn when they are reached.
        m_redraw = m_redraw && m_left > 0;
        m_rows = std::move(rows);
        m_keys = std::move(keys);
        // Retired once the rows are settled: hiding a row that had the keyboard moves the
        // keyboard, and what that sets off may read these rows, or update them again.
        for (const QPointer<QWidget> &row : std::as_const(retired))
            KeyedRowsCore::retire(row);
        return m_rows;
    }

    // Places the rows in `layout`, in order, from index `start` on (see KeyedRowsCore::arrange).
    void arrange(QBoxLayout *layout, int start = 0) const { KeyedRowsCore::arrange(m_rows, layout, start); }

    // The next update refreshes every row, its item changed or not: for a change the items do
    // not carry (the language, the time of day).
    void redrawAll() { m_redraw = true; }

    const QList<QWidget *> &rows() const { return m_rows; }
    const QList<Key> &keys() const { return m_keys; }
    // How many items the last update left without their place in `rows()`, as `mostMade` asked.
    qsizetype left() const { return m_left; }
    // The row of `key`, or null.
    QWidget *row(const Key &key) const
    {
        const auto it = m_entries.constFind(key);
        return it == m_entries.cend() ? nullptr : it->row.data();
    }
    // The item the row of `key` last showed (a default one when there is none).
    Item item(const Key &key) const
    {
        const auto it = m_entries.constFind(key);
        return it == m_entries.cend() ? Item() : it->item;
    }
    // Retires every row.
    void clear()
    {
        for (const Entry &entry : std::as_const(m_entries))
            KeyedRowsCore::retire(entry.row);
        m_entries.clear();
        m_rows.clear();
        m_keys.clear();
        m_left = 0;
    }

private:
    struct Entry {
        QPointer<QWidget> row;
        Item item; // as last drawn (an equal item that came later is not kept)
        quint64 seen = 0; // the update that last listed it
    };

    KeyOf m_key;
    Make m_make;
    Refresh m_refresh;
    Same m_same;
    QHash<Key, Entry> m_entries;
    quint64 m_update = 0;
    qsizetype m_left = 0;
    bool m_redraw = false;
    QList<QWidget *> m_rows;
    QList<Key> m_keys;
};

// Rows of server records, kept by the records' ids.
class KeyedRows final : public KeyedRowsOf<QString, JSON> {
public:
    // The key of a record; JSON::id unless given.
    using Key = KeyOf;

    explicit KeyedRows(Make make, Refresh refresh = {}, Key key = {});

    // The record the row of `key` was last refreshed from (null when there is none).
    JSON record(const QString &key) const { return item(key); }
};

extern template class KeyedRowsOf<QString, JSON>;

} // namespace tarnu
