#include "Tarnu/Kit/KeyedRows.h"

#include <QBoxLayout>
#include <QSet>
#include <QWidget>

namespace tarnu {

KeyedRows::KeyedRows(Make make, Refresh refresh, Key key)
    : m_make(std::move(make))
    , m_refresh(std::move(refresh))
    , m_key(std::move(key))
{
}

KeyedRows::~KeyedRows()
{
    // Rows inside a widget go with it (usually the owner of this list, which is being torn
    // down); touching them here could wake handlers of a half-destroyed owner.
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.row && !entry.row->parent())
            delete entry.row.data();
    }
}

QString KeyedRows::keyOf(const JSON &record) const
{
    return m_key ? m_key(record) : record.id();
}

const QList<QWidget *> &KeyedRows::update(const QList<JSON> &records)
{
    // One lookup a record: its entry is found or made, and marked as seen in this update.
    ++m_update;
    QList<QWidget *> rows;
    QStringList keys;
    rows.reserve(records.size());
    keys.reserve(records.size());
    for (const JSON &record : records) {
        QString key = keyOf(record);
        Entry &entry = m_entries[key];
        if (entry.seen == m_update)
            continue;
        entry.seen = m_update;
        if (!entry.row) {
            // Made anew when it never existed, or when someone else deleted it.
            entry.row = m_make(record);
        }
        entry.record = record;
        QWidget *row = entry.row;
        if (m_refresh)
            m_refresh(row, record);
        rows.append(row);
        keys.append(std::move(key));
    }
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->seen == m_update) {
            ++it;
            continue;
        }
        if (QWidget *gone = it->row) {
            gone->hide();
            gone->deleteLater();
        }
        it = m_entries.erase(it);
    }
    m_rows = rows;
    m_keys = keys;
    return m_rows;
}

void KeyedRows::arrange(QBoxLayout *layout, int start) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        QWidget *row = m_rows.at(i);
        const int at = start + i;
        const int now = layout->indexOf(row);
        if (now == at)
            continue;
        // Taking a widget out of a layout and putting it back keeps the widget itself, so its
        // focus and state go with it.
        if (now >= 0)
            delete layout->takeAt(now);
        layout->insertWidget(at, row);
        if (!row->isVisible() && layout->parentWidget() && layout->parentWidget()->isVisible())
            row->show();
    }
}

QWidget *KeyedRows::row(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? nullptr : it->row.data();
}

JSON KeyedRows::record(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? JSON() : it->record;
}

void KeyedRows::clear()
{
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.row) {
            entry.row->hide();
            entry.row->deleteLater();
        }
    }
    m_entries.clear();
    m_rows.clear();
    m_keys.clear();
}

} // namespace tarnu
