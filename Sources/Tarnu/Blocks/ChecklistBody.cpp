/*
 * Reads a checklist's items and shows them as toggleable rows under a title and a done/total
 * count. read() turns only the first kMaxElementRows items into Items but records the full total.
 * count() adds done items over a from/to range, and progress() runs both over the whole list.
 * refresh() hands the counting to m_count and waits for it to finish; only then does it swap in
 * the new progress, row keys and count text, and redraw the rows. Clicking a row sends a toggle
 * write and leaves the item as it was.
 */
#include "Tarnu/Blocks/ChecklistBody.h"

#include "Tarnu/Blocks/BlockWrites.h"
#include "Tarnu/Blocks/BodyMark.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/StruckTxt.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Member.h"
#include "TarnuCore/Tokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace tarnu {

namespace Checklist {

Progress progress(const JSON &content)
{
    Progress p = read(content);
    const JSON items = Records::member(content, "items", JSON::Kind::Array);
    count(p, items, 0, items.size());
    return p;
}

Progress read(const JSON &content)
{
    Progress p;
    const JSON items = Records::member(content, "items", JSON::Kind::Array);
    // A missing or non-array "items" leaves the default Progress, with no items and whatever total
    // it starts with.
    if (!items.isArray())
        return p;
    // Only the drawn items are read further than whether they are done.
    const std::span<const JSON> all = items.elements();
    const qsizetype drawn = std::min(qsizetype(all.size()), kMaxElementRows);
    p.items.reserve(drawn);
    for (qsizetype i = 0; i < drawn; ++i) {
        const JSON &element = all[size_t(i)];
        p.items.append({element, Block::text(element, "text"), Block::itemDone(element)});
    }
    p.total = items.size();
    return p;
}

void count(Progress &progress, const JSON &items, qsizetype from, qsizetype to)
{
    // Read in place: every item is counted.
    const std::span<const JSON> all = items.elements();
    // The range is clamped to the list on both ends. For example, from -3 to 1000 over 10 items
    // counts items 0 to 9, and a range lying past the end counts nothing.
    to = std::min(to, qsizetype(all.size()));
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to; ++i)
        progress.done += Block::itemDone(all[size_t(i)]) ? 1 : 0;
}

} // namespace Checklist

ChecklistRow::ChecklistRow(QWidget *parent)
    : QAbstractButton(parent)
{
    KeyboardFocus::install();
    // Checked when the item is done, as the record says.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    m_mark = new BodyMark(QStringLiteral("circle"), {.size = 15, .color = &ColorScheme::lineStrong}, this);
    // The text ignores the mouse, so a click anywhere on the row reaches the button.
    m_text = new StruckTxt(QString(), Style::body, this);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    // The row's name and state say all that these show.
    Accessible::setDecorative(m_mark);
    Accessible::setDecorative(m_text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ChecklistRow::setItem(const Checklist::Item &item)
{
    m_item = item;
    m_mark->setSymbol(item.done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
        item.done ? &ColorScheme::successInk : &ColorScheme::lineStrong);
    m_text->setUserText(item.text);
    m_text->setTextStyle(item.done ? Style::mutedBody : Style::body);
    m_text->setStruck(item.done);
    setChecked(item.done);
    if (accessibleName() != item.text)
        setAccessibleName(item.text);
    // A new text may wrap to a different height, so the layout has to ask for the row's size
    // again.
    updateGeometry();
}

QString ChecklistRow::labelText() const
{
    return m_text->text();
}

bool ChecklistRow::struck() const
{
    return m_text->struck();
}

QString ChecklistRow::symbol() const
{
    return m_mark->symbol();
}

QSize ChecklistRow::sizeHint() const
{
    return layout()->sizeHint();
}

int ChecklistRow::heightForWidth(int width) const
{
    // Follows the layout so that wrapped item text makes the row taller.
    return layout()->totalHeightForWidth(width);
}

void ChecklistRow::paintEvent(QPaintEvent *)
{
    // The row paints only its keyboard focus ring; the mark and text paint themselves. The 1-pixel
    // inset keeps the 2-pixel pen inside the widget.
    if (!KeyboardFocus::shows(this))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Kit::colors().focus(), 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Tokens::Radius::sm, Tokens::Radius::sm);
}

ChecklistBody::ChecklistBody(
    const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent)
    : RedrawnBody(block, rights, parent)
    , m_objects(objects)
    , m_layout(new QVBoxLayout(this))
    , m_title(new Txt(QString(), Style::title, this))
    , m_rows(
          m_layout, 1, m_title,
          [this] {
              auto *row = new ChecklistRow(this);
              // The index is looked up at click time, so a row that has moved since it was made
              // still toggles its current item.
              connect(
                  row, &QAbstractButton::clicked, this, [this, row] { toggle(int(rows().indexOf(row))); });
              return row;
          },
          [this] { showRows(false); })
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_progress = new Txt(QString(), Style::mutedCaptionBold, this);
    m_progress->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addStretch(0);
    header->addWidget(m_progress, 0, Qt::AlignVCenter);
    m_layout->addLayout(header);
    // When the wording changes, the count text is rebuilt.
    connect(objects.prefs, &Prefs::copyChanged, this, &ChecklistBody::refresh);
    refresh();
}

void ChecklistBody::refresh()
{
    const JSON content = Block::content(m_block);
    const QString title = Block::text(content, "title");
    m_title->setUserText(title);
    m_title->setVisible(!title.isEmpty());
    // The count and the rows change together, once every item is counted (the rows made before
    // stay as they were until then).
    const JSON items = Records::member(content, "items", JSON::Kind::Array);
    // Shared, because the range counter and the final step both use it after refresh has returned.
    // Each chunk adds to it, and the final step moves it into m_counted.
    auto counted = std::make_shared<Checklist::Progress>(Checklist::read(content));
    m_count.start(
        items.size(),
        [counted, items](qsizetype from, qsizetype to) { Checklist::count(*counted, items, from, to); },
        [this, counted, keys = elementKeys(items.elements())] {
            m_counted = std::move(*counted);
            m_keys = keys;
            const Copy copy = m_objects.prefs->copy();
            m_progress->setText(Copy::fill(copy[u"blocks.meta.progress"],
                {{QStringLiteral("done"), copy.number(m_counted.done)},
                    {QStringLiteral("total"), copy.number(m_counted.total)}}));
            showRows();
        });
}

void ChecklistBody::showRows(bool redraw)
{
    // Taken before follow() so rows that existed before can be told apart from newly made ones.
    // Without a redraw, only the new rows are filled.
    const QList<ChecklistRow *> before = rows();
    m_rows.follow(m_keys);
    for (qsizetype i = 0; i < rows().size(); ++i) {
        if (!redraw && before.contains(rows()[i]))
            continue;
        rows()[i]->setItem(m_counted.items[i]);
        // Rows are disabled when the user may not comment, and toggle() then ignores them.
        rows()[i]->setEnabled(m_rights.canComment);
    }
    const Copy copy = m_objects.prefs->copy();
    // Shows what remains beyond the drawn rows, counted against the full total rather than the
    // number drawn.
    countRest(m_rest, this, m_layout, m_counted.total, copy);
}

void ChecklistBody::toggle(int index)
{
    // Ignores an out-of-range index, such as -1 from indexOf for a row it no longer has, and any
    // disabled row.
    if (index < 0 || index >= rows().size() || !rows()[index]->isEnabled())
        return;
    if (auto write = BlockWrites::toggleChecklistItem(m_block, rows()[index]->item().item))
        tarnu::write(m_objects, *write);
}

} // namespace tarnu
