#include "Tarnu/Kit/KeyedRows.h"

#include <QBoxLayout>
#include <QWidget>

namespace tarnu {

void KeyedRowsCore::arrange(const QList<QWidget *> &rows, QBoxLayout *layout, int start)
{
    for (int i = 0; i < rows.size(); ++i) {
        QWidget *row = rows.at(i);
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

void KeyedRowsCore::retire(QWidget *row)
{
    if (!row)
        return;
    row->hide();
    row->deleteLater();
}

void KeyedRowsCore::release(QWidget *row)
{
    if (row && !row->parent())
        delete row;
}

template class KeyedRowsOf<QString, JSON>;

KeyedRows::KeyedRows(Make make, Refresh refresh, Key key)
    : KeyedRowsOf(key ? std::move(key) : Key([](const JSON &record) { return record.id(); }), std::move(make),
        std::move(refresh), &JSON::equalSharing)
{
}

} // namespace tarnu
