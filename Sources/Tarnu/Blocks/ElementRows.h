// The rows of a poll's options or a checklist's items, kept by the element's id across live
// updates: an element that stays keeps its row widget (focus and hover with it), a moved one moves
// its row, a new one gets a new row and one that goes takes its row with it.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"
#include "TarnuCore/JSON.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <span>

namespace tarnu {

// The key that keeps an element's row: its numeric "id" as the record holds it, else its place.
// A key met again further down the list is told apart by how often it was met.
QStringList elementKeys(std::span<const JSON> elements);

template<typename Row> class ElementRows {
public:
    // Rows are made by `make` and placed in `layout` from index `start` on, in the elements'
    // order; `anchor` is a widget of the body before the rows, which they follow in Tab order.
    ElementRows(QBoxLayout *layout, int start, QWidget *anchor, std::function<Row *()> make)
        : m_layout(layout)
        , m_start(start)
        , m_anchor(anchor)
        , m_make(std::move(make))
    {
    }

    // Makes the rows follow `keys` (at most kMaxElementRows of them), keeping rows by key.
    void follow(const QStringList &keys)
    {
        // Most live updates change an entry, not the list: the rows stay as they are.
        if (keys.size() <= kMaxElementRows && keys == m_keys)
            return;
        QHash<QString, Row *> old;
        old.reserve(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            old.insert(m_keys[i], m_rows[i]);
        QList<Row *> rows;
        QStringList placed;
        QList<qsizetype> places;
        QList<bool> made;
        const qsizetype count = std::min(qsizetype(keys.size()), kMaxElementRows);
        rows.reserve(count);
        placed.reserve(count);
        places.reserve(count);
        made.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            Row *row = old.take(keys[i]);
            made.append(!row);
            if (!row)
                row = m_make();
            rows.append(row);
            placed.append(keys[i]);
            places.append(i);
        }
        for (Row *gone : std::as_const(old))
            delete gone;
        const bool moved = rows != m_rows;
        m_rows = std::move(rows);
        m_keys = std::move(placed);
        m_places = std::move(places);
        if (moved)
            place(made);
    }

    const QList<Row *> &rows() const { return m_rows; }
    const QStringList &keys() const { return m_keys; }
    // The place of each row's element in the keys followed.
    const QList<qsizetype> &places() const { return m_places; }

private:
    void place(const QList<bool> &made)
    {
        // A row shown in a shown body lays the body out again at once: new rows are shown with
        // the layout held, and the body is laid out once after.
        const bool wasEnabled = m_layout->isEnabled();
        m_layout->setEnabled(false);
        QWidget *parent = m_layout->parentWidget();
        const bool shown = parent && parent->isVisible();
        QWidget *before = stopBefore();
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            Row *row = m_rows[i];
            const int at = m_start + int(i);
            const int now = made[i] ? -1 : m_layout->indexOf(row);
            if (now != at) {
                if (now >= 0)
                    m_layout->removeWidget(row);
                m_layout->insertWidget(at, row);
            }
            if (shown && row->isHidden())
                row->show();
            // Tab follows the rows as the eye reads them, moved or new.
            if (before && !nextStop(before, row))
                QWidget::setTabOrder(before, row);
            before = row;
        }
        m_layout->setEnabled(wasEnabled);
        m_layout->invalidate();
    }

    // Whether Tab already goes from `from` to `row`: nothing but widgets that take no Tab stop
    // lies between them in the focus chain.
    static bool nextStop(QWidget *from, QWidget *row)
    {
        for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
            if (w == row)
                return true;
            if (w->focusPolicy() & Qt::TabFocus)
                return false;
        }
        return false;
    }

    // The nearest Tab stop before the rows: the Tab order is set after a widget that takes the
    // focus (Qt ignores one that does not). Null when the rows are the window's first stops.
    QWidget *stopBefore() const
    {
        QWidget *w = m_anchor;
        while (w && !(w->focusPolicy() & Qt::TabFocus)) {
            w = w->previousInFocusChain();
            if (w == m_anchor || w->isWindow())
                return nullptr;
        }
        return w;
    }

    QBoxLayout *m_layout;
    int m_start;
    QWidget *m_anchor;
    std::function<Row *()> m_make;
    QList<Row *> m_rows;
    QStringList m_keys;
    QList<qsizetype> m_places;
};

} // namespace tarnu
