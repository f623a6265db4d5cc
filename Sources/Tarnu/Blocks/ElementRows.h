// The rows of a poll's options or a checklist's items, kept by the element's id across live
// updates: an element that stays keeps its row widget (focus and hover with it), a moved one moves
// its row, a new one gets a new row and one that goes takes its row with it.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Kit/KeyedRows.h"
#include "TarnuCore/JSON/JSON.h"

#include <QBoxLayout>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <span>

namespace tarnu {

// The key that keeps an element's row: its numeric "id" as the record holds it, else its place.
// A key met again further down the list is told apart by how often it was met.
QStringList elementKeys(std::span<const JSON> elements);

// The list's own keeping is `KeyedRowsOf`'s; this adds what a body's rows need beside it: the
// layout held while rows come and go, the Tab order following the rows as they are read, and new
// rows made a turn's worth at a time.
template<typename Row> class ElementRows {
public:
    // Rows are made by `make` and placed in `layout` from index `start` on, in the elements'
    // order; `anchor` is a widget of the body before the rows, which they follow in Tab order.
    // When rows are left to make, `more` is called a turn later; it follows the keys again.
    ElementRows(QBoxLayout *layout, int start, QWidget *anchor, std::function<Row *()> make,
        std::function<void()> more)
        : m_layout(layout)
        , m_start(start)
        , m_anchor(anchor)
        , m_keyed([](const QString &key) { return key; },
              [make = std::move(make)](const QString &) -> QWidget * { return make(); })
        , m_more(std::move(more))
    {
    }

    // Makes the rows follow `keys` (the first kMaxElementRows of them), keeping rows by key; the
    // row at index i shows the element at index i. At most kElementRowsPerTurn rows are made at
    // once: `rows()` then ends before the first element without one, and the rest follow on later
    // turns (rows already made for elements after it stay as they are until then).
    void follow(const QStringList &keys)
    {
        const QStringList shown = keys.size() > kMaxElementRows ? keys.first(kMaxElementRows) : keys;
        // Most live updates change an entry, not the list: the rows stay as they are.
        if (shown == m_keyed.keys())
            return;
        // A row shown or hidden in a shown body lays the body out again at once: rows come and go
        // with the layout held, and the body is laid out once after.
        const bool wasEnabled = m_layout->isEnabled();
        m_layout->setEnabled(false);
        const QList<QWidget *> &rows = m_keyed.update(shown, kElementRowsPerTurn);
        m_rows.clear();
        m_rows.reserve(rows.size());
        for (QWidget *row : rows)
            m_rows.append(static_cast<Row *>(row));
        KeyedRowsCore::arrange(rows, m_layout, m_start);
        // Tab follows the rows as the eye reads them, moved or new.
        QWidget *before = stopBefore();
        for (QWidget *row : rows) {
            if (before && !nextStop(before, row))
                QWidget::setTabOrder(before, row);
            before = row;
        }
        m_layout->setEnabled(wasEnabled);
        m_layout->invalidate();
        if (m_keyed.left() > 0)
            continueLater();
    }

    const QList<Row *> &rows() const { return m_rows; }
    const QList<QString> &keys() const { return m_keyed.keys(); }

private:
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

    void continueLater()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        // Timed on the body: it goes with the body, and with it these rows.
        QTimer::singleShot(kElementTurnMs, m_layout->parentWidget(), [this] {
            m_scheduled = false;
            m_more();
        });
    }

    QBoxLayout *m_layout;
    int m_start;
    QWidget *m_anchor;
    KeyedRowsOf<QString, QString> m_keyed;
    std::function<void()> m_more;
    QList<Row *> m_rows;
    bool m_scheduled = false;
};

} // namespace tarnu
