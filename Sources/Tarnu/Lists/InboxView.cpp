/*
 * Builds the inbox page: a list frame with an all/unread filter and a mark-all-read button, over a
 * keyed list of notification rows made from the hub's inbox value. Each hub change, filter change
 * or language change runs refresh, which picks the loading, empty or list state, redraws the rows
 * when the wall clock has moved, updates the rows by their records and shows exactly one of the
 * three cards. Rows keep the record they were last given; their open and read toggles only send
 * writes, and nothing in this file changes a row's look until a later refresh hands it a new
 * record.
 */
#include "Tarnu/Lists/InboxView.h"

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Lists/ListFrame.h"
#include "Tarnu/Lists/ListParts.h"
#include "Tarnu/Lists/ListsLogic.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shared/Write.h"
#include "TarnuCore/Records/Member.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tarnu {

namespace {

constexpr int kAvatar = 30;
// Matches the row's layout: 14 left margin plus the 30 avatar plus 12 spacing gives 56, so the
// rule starts under the texts.
constexpr int kRuleInset = 14 + kAvatar + 12; // where the rows' texts begin

// The unread mark: an accent disc, or the same room left empty once read.
class Dot final : public QWidget {
public:
    explicit Dot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(7, 14); // 7 above, then the disc
        Kit::follow(this);
    }
    void setOn(bool on)
    {
        m_on = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A read row still keeps the dot's fixed 7×14 room, so the title and age do not shift when
        // the state flips.
        if (!m_on)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Kit::color(&ColorScheme::accent));
        // The disc fills the lower 7×7 of the 14-high widget.
        p.drawEllipse(QRectF(0, 7, 7, 7));
    }

private:
    bool m_on = false;
};

// Looked up on each call rather than kept, so every text follows the copy in force when it is
// drawn.
const Copy &copyOf(const Objects &objects)
{
    return objects.prefs->copy();
}

} // namespace

// ---- InboxRow

InboxRow::InboxRow(const Objects &objects, QWidget *parent)
    : lists::RuledRow(kRuleInset, parent)
    , m_objects(objects)
{
    m_button = new RowButton(this);
    column()->addWidget(m_button);

    auto *line = new QHBoxLayout(m_button);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(12);
    // Made without a parent; adding it to the button's layout reparents it to the button.
    m_avatar = new Avatar(QString(), std::nullopt, {.diameter = kAvatar});
    line->addWidget(m_avatar, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_title = new Txt(QString(), Style::label);
    m_title->setMaximumLines(1);
    m_age = new Txt(QString(), Style::faintCaption);
    m_age->setMaximumLines(1);
    m_age->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(m_title, 1, Qt::AlignBottom);
    top->addWidget(m_age, 0, Qt::AlignBottom);
    texts->addLayout(top);
    m_body = new Txt(QString(), Style::mutedBody);
    m_body->setMaximumLines(2);
    texts->addWidget(m_body);
    line->addLayout(texts, 1);

    m_dot = new Dot(m_button);
    line->addWidget(m_dot, 0, Qt::AlignTop);

    connect(m_button, &QAbstractButton::clicked, this, &InboxRow::open);
    // The menu holds the row through a QPointer: if the row has been deleted, the builder returns
    // no items and the action does nothing.
    tarnuContextMenu(this, [self = QPointer<InboxRow>(this)] {
        MenuItems items;
        if (!self)
            return items;
        const Copy &copy = copyOf(self->m_objects);
        // The label and symbol reflect the read state at the moment the menu is built.
        const bool unread = self->unread();
        items << MenuItem(copy[unread ? u"t.inboxPage.markRead" : u"t.inboxPage.markUnread"],
            [self] {
                if (self)
                    self->toggleRead();
            },
            {.symbol = unread ? QStringLiteral("circle") : QStringLiteral("circle.fill")});
        return items;
    });
}

bool InboxRow::unread() const
{
    // A record whose "read" is missing or anything but true counts as unread.
    return !lists::isRead(m_record);
}

void InboxRow::refresh(const JSON &record)
{
    m_record = record;
    const lists::InboxTexts texts
        = lists::inboxTexts(record, copyOf(m_objects), m_objects.clock->wallNow().toLocalTime());
    // Worded in the page's language; the names and excerpts inside are isolated already. A
    // notification's own title and body (a kind without wording) are the server's text.
    if (texts.ownTitle)
        m_title->setUserText(texts.title);
    else
        m_title->setText(texts.title);
    // As with the title: only the record's own body goes in as user text.
    if (texts.ownBody)
        m_body->setUserText(texts.body);
    else
        m_body->setText(texts.body);
    m_age->setText(texts.age);
    m_avatar->setPerson(texts.avatarName, texts.avatarUrl);
    const bool isUnread = unread();
    // Unread rows keep the stronger label style and show the dot; read ones fall back to the
    // secondary style.
    m_title->setTextStyle(isUnread ? Style::label : Style::secondaryLabel);
    static_cast<Dot *>(m_dot)->setOn(isUnread);

    const Copy &copy = copyOf(m_objects);
    m_button->setAccessibleName(texts.title);
    QStringList description;
    if (!texts.body.isEmpty())
        description << texts.body;
    if (!texts.age.isEmpty())
        description << texts.age;
    // For example a body, an age and unread give "body, age, <unread label>"; a read row with
    // neither body nor age gets an empty description.
    if (isUnread)
        description << copy[u"t.inboxPage.filterUnread"];
    m_button->setAccessibleDescription(description.join(QStringLiteral(", ")));
}

void InboxRow::open()
{
    // Only an unread notification is marked; the path opens whatever the write returns, and a
    // record without "path" is only marked read.
    if (unread())
        write(m_objects, {QStringLiteral("notifications:markRead"), lists::notificationIds(m_record)},
            {.required = true});
    const auto path = Records::text(m_record, "path");
    if (path)
        m_objects.router->openPath(*path);
}

void InboxRow::toggleRead()
{
    // The write is chosen from the state as of now; the row shows the change only after a later
    // refresh brings the new record.
    write(m_objects,
        {unread() ? QStringLiteral("notifications:markRead") : QStringLiteral("notifications:markUnread"),
            lists::notificationIds(m_record)},
        {.required = true});
}

// ---- InboxView

InboxView::InboxView(const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_rows([this](const JSON &) -> QWidget * { return new InboxRow(m_objects, m_list); },
          [](QWidget *row, const JSON &record) { static_cast<InboxRow *>(row)->refresh(record); })
{
    const Copy &copy = copyOf(objects);
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    m_filter
        = new Segmented({{false, copy[u"t.inboxPage.filterAll"]}, {true, copy[u"t.inboxPage.filterUnread"]}},
            false, Segmented::Size::compact);
    actionRow->addWidget(m_filter, 0, Qt::AlignVCenter);
    m_markAll = new TarnuButton(
        copy[u"t.inboxPage.markAllRead"], TarnuButton::Kind::soft, TarnuButton::Size::compact);
    actionRow->addWidget(m_markAll, 0, Qt::AlignVCenter);

    // Must exist before the first refresh: the row factory given to m_rows reads m_list each time
    // it makes a row.
    m_list = new Card();
    // Five skeleton rows with avatars while loading; the frame's page fills this widget.
    const lists::ListFrame frame(this, copy[u"t.inboxPage.title"], actions, 5, true,
        copy[u"t.inboxPage.emptyTitle"], QStringLiteral("tray"), m_list);
    m_page = frame.page;
    m_loading = frame.loading;
    m_empty = frame.empty;
    m_emptyState = frame.emptyState;

    connect(m_filter, &Segmented::activated, this,
        [this](const QVariant &value) { setUnreadOnly(value.toBool()); });
    connect(m_markAll, &QAbstractButton::clicked, this, &InboxView::markAllRead);
    // Every hub change redraws the whole page, not just the inbox.
    connect(m_objects.hub, &Hub::changed, this, &InboxView::refresh);
    connect(m_objects.prefs, &Prefs::copyChanged, this, &InboxView::retranslate);
    // With no inbox value yet the page starts in the loading state.
    refresh();
}

QList<InboxRow *> InboxView::rows() const
{
    QList<InboxRow *> rows;
    // Each widget here comes from the factory set in the constructor, which only makes InboxRow,
    // so the cast holds.
    for (QWidget *row : m_rows.rows())
        rows.append(static_cast<InboxRow *>(row));
    return rows;
}

void InboxView::setUnreadOnly(bool on)
{
    // Keeps the segment in step when called from outside; when the segment itself fired, it
    // already matches and is left alone.
    if (m_filter->selection().toBool() != on)
        m_filter->setSelection(on);
    if (m_unreadOnly == on)
        return;
    m_unreadOnly = on;
    refresh();
}

void InboxView::markAllRead()
{
    // Nothing can be marked without a backend: say so instead of claiming it was done.
    if (!write(m_objects, {QStringLiteral("notifications:markAllRead"), {}}, {.required = true}))
        return;
    // The toast follows the accepted write at once; the rows lose their dots only when the hub's
    // inbox changes.
    m_objects.toasts->show(copyOf(m_objects)[u"t.inboxPage.markedAllRead"]);
}

void InboxView::refresh()
{
    // The filter names its chosen segment for screen readers.
    const Copy &filterCopy = copyOf(m_objects);
    m_filter->setAccessibleName(
        filterCopy[m_unreadOnly ? u"t.inboxPage.filterUnread" : u"t.inboxPage.filterAll"]);
    const std::optional<JSON> value = m_objects.hub->inbox()->value();
    // Follows the hub's unread count, not the filtered rows, so the button works the same under
    // both filters.
    m_markAll->setEnabled(m_objects.hub->unread() > 0);
    const QList<JSON> records = lists::inboxRows(value, m_unreadOnly);
    // No value means loading; a value with no rows after filtering means empty, for example an
    // inbox where all are read under the unread filter, which also picks the filtered empty title
    // below.
    m_state = !value ? State::loading : records.isEmpty() ? State::empty : State::list;

    const Copy &copy = copyOf(m_objects);
    m_emptyState->titleLabel()->setText(
        copy[m_unreadOnly ? u"t.inboxPage.emptyFiltered" : u"t.inboxPage.emptyTitle"]);
    // Rows tell how long ago things happened: once the time has moved on, every row is drawn again.
    const qint64 now = m_objects.clock->wallNow().toMSecsSinceEpoch();
    // m_drawnAt starts at -1, so the first refresh always redraws; after that any refresh at a new
    // millisecond does.
    if (now != m_drawnAt) {
        m_drawnAt = now;
        m_rows.redrawAll();
    }
    const QList<QWidget *> &rows = m_rows.update(records);
    m_rows.arrange(m_list->content());
    lists::RuledRow::markFirst(rows);

    // Exactly one of the three cards is visible for each state.
    m_loading->setVisible(m_state == State::loading);
    m_empty->setVisible(m_state == State::empty);
    m_list->setVisible(m_state == State::list);
}

void InboxView::retranslate()
{
    const Copy &copy = copyOf(m_objects);
    m_page->titleLabel()->setText(copy[u"t.inboxPage.title"]);
    m_filter->setOptions(
        {{false, copy[u"t.inboxPage.filterAll"]}, {true, copy[u"t.inboxPage.filterUnread"]}});
    m_markAll->setText(copy[u"t.inboxPage.markAllRead"]);
    // Each row is re-worded in the new language from the record it already holds before the page
    // itself is refreshed.
    for (InboxRow *row : rows())
        row->refresh(row->record());
    refresh();
}

} // namespace tarnu
