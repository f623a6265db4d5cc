/*
 * Shows the signed-in person's action items, grouped into sections, with a switch that includes
 * done items. ActionsView watches a backend query through a Live and rebuilds on every answer. It
 * groups the items and keeps one ActionSection per group in a keyed list (m_sections), and each
 * section keeps one ActionRow per item the same way (m_rows). A row shows a tick, the item text
 * (struck and muted when done), its idea title and a due caption. The tick writes a toggle to the
 * backend and the rest of the row opens the item's place.
 */
#include "Tarnu/Lists/ActionsView.h"

#include <algorithm>

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Controls/TarnuSwitch.h"
#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/StruckTxt.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Lists/ListFrame.h"
#include "Tarnu/Lists/ListParts.h"
#include "Tarnu/Lists/ListsLogic.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Shared/Write.h"
#include "TarnuCore/Records/Member.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnu {

namespace {

// Point size for the tick symbol; the button's size hint is derived from the same value, so the
// symbol and the button stay matched.
constexpr qreal kTickSize = 17;
constexpr int kRuleInset = 44; // under the rows' texts

// Read afresh on every call, so retranslate picks up the copy the prefs hold now.
const Copy &copyOf(const Objects &objects)
{
    return objects.prefs->copy();
}

} // namespace

// ---- TickButton

TickButton::TickButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Tab focus only: clicking the tick does not take focus from where it is.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    Kit::follow(this);
}

// setChecked emits toggled, not clicked, so a refresh setting the state never reaches
// ActionRow::toggle and never writes.
void TickButton::setDone(bool done)
{
    setChecked(done);
    update();
}

QSize TickButton::sizeHint() const
{
    // Rounded up so the symbol box is never clipped: a box side of 19.2 gives a 20×20 hint.
    const int side = int(std::ceil(Symbols::boxSide(kTickSize)));
    return {side, side};
}

void TickButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool done = isChecked();
    Symbols::paint(p, rect(), done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
        kTickSize, Kit::color(done ? &ColorScheme::successInk : &ColorScheme::lineStrong));
    if (hasFocus()) {
        p.setPen(QPen(Kit::colors().focus(), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 1 so the 2-pixel pen stays inside the widget's rect.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// ---- ActionRow

ActionRow::ActionRow(const Objects &objects, QWidget *parent)
    : lists::RuledRow(kRuleInset, parent)
    , m_objects(objects)
{

    auto *line = new QHBoxLayout;
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(12);
    m_tick = new TickButton(this);
    line->addWidget(m_tick, 0, Qt::AlignVCenter);

    m_open = new lists::PlainRowButton(this);
    auto *label = new QHBoxLayout(m_open);
    label->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_text = new StruckTxt(QString(), Style::body);
    texts->addWidget(m_text);
    m_idea = new Txt(QString(), Style::faintCaption);
    m_idea->setMaximumLines(1);
    texts->addWidget(m_idea);
    label->addLayout(texts, 1);
    m_due = new Txt(QString(), Style::mutedCaptionBold);
    m_due->setMaximumLines(1);
    // Fixed width keeps the due caption whole; the text column, added with stretch 1, takes what
    // is left.
    m_due->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->addWidget(m_due, 0, Qt::AlignVCenter);
    line->addWidget(m_open, 1);
    column()->addLayout(line);

    connect(m_tick, &QAbstractButton::clicked, this, &ActionRow::toggle);
    connect(m_open, &QAbstractButton::clicked, this, &ActionRow::open);
}

QAbstractButton *ActionRow::openButton() const
{
    return m_open;
}

// Called for new data and again from retranslate, so every text here, due caption included, is set
// from the item alone.
void ActionRow::refresh(const JSON &item)
{
    m_item = item;
    const bool done = Records::isTrue(item, "done");
    const QString text = Records::text(item, "text").value_or(QString());
    const QString idea = Records::text(item, "ideaTitle").value_or(QString());
    m_text->setUserText(text);
    m_text->setTextStyle(done ? Style::mutedBody : Style::body);
    static_cast<StruckTxt *>(m_text)->setStruck(done);
    m_idea->setUserText(idea);
    m_tick->setDone(done);

    const auto due = Records::msMember(item, "dueAt");
    if (due) {
        // The due caption uses the current copy and the clock; lists::isOverdue also takes done.
        m_due->setText(lists::dueText(double(*due), m_objects.prefs->copy()));
        m_due->setTextStyle(lists::isOverdue(double(*due), done, m_objects.clock->wallNow())
                ? Style::errorCaptionBold
                : Style::mutedCaptionBold);
        m_due->show();
    } else {
        m_due->setText(QString());
        m_due->hide();
    }

    m_tick->setAccessibleName(text);
    m_open->setAccessibleName(text);
    // Built after the due caption's visibility is set, so it reflects this item: an idea "Launch"
    // due "Tomorrow" reads "Launch, Tomorrow", while no idea and no due date gives an empty
    // description.
    QStringList description;
    if (!idea.isEmpty())
        description << idea;
    if (!m_due->isHidden())
        description << m_due->text();
    m_open->setAccessibleDescription(description.join(QStringLiteral(", ")));
}

void ActionRow::toggle()
{
    // An item number that cannot be written as a whole number would name no item, or another one.
    const std::optional<Args> args = lists::toggleArgs(m_item);
    // No arguments means no item to toggle: the failure is shown and nothing is written.
    if (!args) {
        showWriteFailed(m_objects);
        return;
    }
    write(m_objects, {QStringLiteral("blocks:toggleChecklistItem"), *args}, {.required = true});
}

void ActionRow::open()
{
    // Passes the item's space, idea and block ids as they are, each possibly absent.
    lists::openPlace(m_objects.router, Records::text(m_item, "spaceId"), Records::text(m_item, "ideaId"),
        Records::text(m_item, "blockId"));
}

// ---- ActionSection

ActionSection::ActionSection(const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_rows([this](const JSON &) -> QWidget * { return new ActionRow(m_objects, m_card); },
          [](QWidget *row, const JSON &item) { static_cast<ActionRow *>(row)->refresh(item); },
          [](const JSON &item) { return lists::actionKey(item); })
{
    // The row factory reads m_card when it runs, which is only during refresh, after m_card is set
    // below.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_card = new Card();
    m_section = new PageSection(QString(), nullptr, m_card, this);
    column->addWidget(m_section);
}

QList<ActionRow *> ActionSection::rows() const
{
    QList<ActionRow *> rows;
    for (QWidget *row : m_rows.rows())
        rows.append(static_cast<ActionRow *>(row));
    return rows;
}

void ActionSection::redrawRows()
{
    m_rows.redrawAll();
}

void ActionSection::refresh(const QString &title, const QList<JSON> &items)
{
    m_section->titleLabel()->setText(title);
    // Rows are updated by item key, placed into the card in order, and only then marked, so the
    // first row is judged from the final order.
    const QList<QWidget *> &rows = m_rows.update(items);
    m_rows.arrange(m_card->content());
    lists::RuledRow::markFirst(rows);
}

// ---- ActionsView

ActionsView::ActionsView(const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_actions(new Live(objects.backend, this))
    , m_sections([](const lists::ActionGroup &group) { return group.key; },
          [this](const lists::ActionGroup &) -> QWidget * { return new ActionSection(m_objects, m_groups); },
          [](QWidget *section, const lists::ActionGroup &group) {
              static_cast<ActionSection *>(section)->refresh(group.title, group.items);
          },
          [](const lists::ActionGroup &a, const lists::ActionGroup &b) {
              // Two groups match only with the same title and the same number of items, pairwise
              // equal under JSON::equalSharing; std::equal with four iterators is false on
              // differing lengths.
              return a.title == b.title
                  && std::equal(
                      a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), JSON::equalSharing);
          })
{
    // Each copy string is set here and set again in retranslate; the two lists must stay alike.
    const Copy &copy = copyOf(objects);
    m_switchLabel = new Txt(copy[u"mac.showDone"], Style::secondaryCaption);
    m_switch = new TarnuSwitch(m_switchLabel);
    m_switch->setAccessibleName(copy[u"mac.showDone"]);
    m_switch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_groups = new QWidget;
    auto *groups = new QVBoxLayout(m_groups);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(28);
    const lists::ListFrame frame(this, copy[u"t.shell.myActions"], m_switch, 4, false, copy[u"mac.noActions"],
        QStringLiteral("checklist"), m_groups);
    m_page = frame.page;
    m_loading = frame.loading;
    m_empty = frame.empty;
    m_emptyState = frame.emptyState;

    connect(m_switch, &QAbstractButton::toggled, this, &ActionsView::setShowDone);
    connect(m_actions, &Live::valueChanged, this, &ActionsView::refresh);
    connect(m_objects.prefs, &Prefs::copyChanged, this, &ActionsView::retranslate);
    // The first refresh runs before any answer, so the view starts in the loading state.
    refresh();
    subscribe();
}

ActionsView::~ActionsView() = default;

QList<ActionSection *> ActionsView::sections() const
{
    QList<ActionSection *> sections;
    for (QWidget *section : m_sections.rows())
        sections.append(static_cast<ActionSection *>(section));
    return sections;
}

// Called with a new value from outside, setChecked emits toggled and re-enters here first; that
// inner call subscribes, and the outer one then stops at the check below, so only one subscription
// is made.
void ActionsView::setShowDone(bool on)
{
    if (m_switch->isChecked() != on)
        m_switch->setChecked(on);
    if (m_showDone == on)
        return;
    // A changed filter needs another query, so the subscription is made again with the new
    // arguments.
    m_showDone = on;
    subscribe();
}

void ActionsView::subscribe()
{
    // The rows on screen stay until the first answer of the new subscription replaces them.
    m_actions->watch(QStringLiteral("outcomes:getMyActions"), lists::actionsArgs(m_showDone), true);
}

// State: no answer yet is loading, an answer with no items is empty, anything else shows the
// groups.
void ActionsView::refresh()
{
    const std::optional<JSON> &value = m_actions->value();
    const QList<JSON> items = lists::actionItems(value);
    m_state = !value ? State::loading : items.isEmpty() ? State::empty : State::groups;

    // Due dates are drawn against the time: once it has moved on, every row is drawn again.
    const qint64 now = m_objects.clock->wallNow().toMSecsSinceEpoch();
    // m_drawnAt keeps the millisecond of the last full redraw. It is done before update, so
    // sections and rows that update keeps unchanged are still redrawn against the new time.
    if (now != m_drawnAt) {
        m_drawnAt = now;
        m_sections.redrawAll();
        for (ActionSection *section : sections())
            section->redrawRows();
    }
    m_sections.update(lists::groupActions(items));
    m_sections.arrange(static_cast<QVBoxLayout *>(m_groups->layout()));

    // Exactly one of the three is visible, matching m_state.
    m_loading->setVisible(m_state == State::loading);
    m_empty->setVisible(m_state == State::empty);
    m_groups->setVisible(m_state == State::groups);
}

// Section titles come from the groups and are not reset here; rows are refreshed with their own
// stored items, so due captions take the new copy without a new answer.
void ActionsView::retranslate()
{
    const Copy &copy = copyOf(m_objects);
    m_page->titleLabel()->setText(copy[u"t.shell.myActions"]);
    m_switchLabel->setText(copy[u"mac.showDone"]);
    m_switch->setAccessibleName(copy[u"mac.showDone"]);
    m_emptyState->titleLabel()->setText(copy[u"mac.noActions"]);
    for (ActionSection *section : sections()) {
        for (ActionRow *row : section->rows())
            row->refresh(row->item());
    }
}

} // namespace tarnu
