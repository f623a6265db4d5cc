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
    for (const QPointer<QWidget> &row : std::as_const(m_byKey)) {
        if (row && !row->parent())
            delete row.data();
    }
}

QString KeyedRows::keyOf(const JSON &record) const
{
    return m_key ? m_key(record) : record.id();
}

const QList<QWidget *> &KeyedRows::update(const QList<JSON> &records)
{
    QList<QWidget *> rows;
    QStringList keys;
    QSet<QString> seen;
    rows.reserve(records.size());
    keys.reserve(records.size());
    for (const JSON &record : records) {
        const QString key = keyOf(record);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        QWidget *row = m_byKey.value(key);
        if (!row) {
            // Made anew when it never existed, or when someone else deleted it.
            row = m_make(record);
            m_byKey.insert(key, row);
        }
        m_records.insert(key, record);
        if (m_refresh)
            m_refresh(row, record);
        rows.append(row);
        keys.append(key);
    }
    for (auto it = m_byKey.begin(); it != m_byKey.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        if (QWidget *gone = it.value()) {
            gone->hide();
            gone->deleteLater();
        }
        m_records.remove(it.key());
        it = m_byKey.erase(it);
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
    return m_byKey.value(key);
}

JSON KeyedRows::record(const QString &key) const
{
    return m_records.value(key);
}

void KeyedRows::clear()
{
    for (const QPointer<QWidget> &row : std::as_const(m_byKey)) {
        if (row) {
            row->hide();
            row->deleteLater();
        }
    }
    m_byKey.clear();
    m_records.clear();
    m_rows.clear();
    m_keys.clear();
}

} // namespace tarnu
