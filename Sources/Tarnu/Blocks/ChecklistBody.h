// The body of a checklist: an optional title with the count of done items, and one row per item
// that ticks or unticks it. Done items show a filled check circle and are struck through; the
// rows change only when the server's record does.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Blocks/ElementRows.h"
#include "Tarnu/Blocks/ListCount.h"

#include <QAbstractButton>
#include <QList>

class QVBoxLayout;

namespace tarnu {

class BodyMark;
class Txt;

namespace Checklist {

struct Item {
    JSON item;
    QString text;
    bool done = false;
};

struct Progress {
    QList<Item> items; // the first kMaxElementRows, those drawn
    qsizetype done = 0; // of all the items
    qsizetype total = 0; // all the items
};

Progress progress(const JSON &content);

// The same in parts, for a list counted over several turns: `read` takes the drawn items and the
// total, `count` adds the done items among `from`…`to`-1 of `items` (the content's list).
Progress read(const JSON &content);
void count(Progress &progress, const JSON &items, qsizetype from, qsizetype to);

} // namespace Checklist

// An item's text, struck through with a line of its own colour when the item is done.
class StruckTxt;

class ChecklistRow final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChecklistRow(QWidget *parent = nullptr);
    void setItem(const Checklist::Item &item);
    const Checklist::Item &item() const { return m_item; }
    QString labelText() const;
    bool struck() const;
    QString symbol() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    // A click changes nothing on the row: the mark follows the record, not the click.
    void nextCheckState() override { }

private:
    Checklist::Item m_item;
    BodyMark *m_mark;
    StruckTxt *m_text;
};

class ChecklistBody final : public RedrawnBody {
    Q_OBJECT
public:
    ChecklistBody(
        const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent = nullptr);

    Txt *titleView() const { return m_title; }
    Txt *progressView() const { return m_progress; }
    // The rows, by the items' ids: a ticked or moved row keeps its focus and hover.
    const QList<ChecklistRow *> &rows() const { return m_rows.rows(); }
    // A click on the row at `index`: one toggle of the item.
    void toggle(int index);

private:
    void refresh() override;
    // Brings the rows up to the progress; the rows made before only when `redraw`, the progress
    // being new (else only the rows made since, a turn later, are written).
    void showRows(bool redraw = true);

    Objects m_objects;
    QVBoxLayout *m_layout;
    Txt *m_title;
    Txt *m_progress;
    Txt *m_rest = nullptr; // counts the items past the rows drawn
    ElementRows<ChecklistRow> m_rows;
    ListCount m_count;
    Checklist::Progress m_counted;
    QStringList m_keys;
};

} // namespace tarnu
