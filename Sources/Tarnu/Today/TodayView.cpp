/*
 * TodayView is the today page. build creates four PageSections (invitations, needs-you, spaces,
 * decisions), all hidden, and refresh recomputes which of them show from the hub's current values
 * before filling each. Card rows go to RowColumns: invitations and needs-you rows come from keyed
 * row sets that reuse existing rows, and decision rows come from a growing pool. Spaces go to a
 * lazy TileGrid, which holds skeleton tiles while the overview loads. Hub changes refresh the page
 * only while it is visible; showEvent starts a minute tick and refreshes, and hideEvent cancels
 * the tick. retitle sets every text from the copy and then refreshes.
 */
#include "Tarnu/Today/TodayView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/SymbolView.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Tooltip.h"
#include "Tarnu/Shared/Write.h"
#include "Tarnu/Today/DecisionRow.h"
#include "Tarnu/Today/InvitationRow.h"
#include "Tarnu/Today/NeedsYouRow.h"
#include "Tarnu/Today/RowColumn.h"
#include "Tarnu/Today/SkeletonTile.h"
#include "Tarnu/Today/SpaceTile.h"
#include "Tarnu/Today/TileGrid.h"
#include "TarnuCore/Async.h"

namespace tarnu {

using Today::Section;

namespace {

TarnuButton *makeNewSpaceButton()
{
    auto *button = new TarnuButton(
        QString(), QStringLiteral("plus"), TarnuButton::Kind::primary, TarnuButton::Size::regular);
    // The object name is what build uses to find the button again once Page has placed it in the
    // header.
    button->setObjectName(QStringLiteral("newSpace"));
    return button;
}

} // namespace

TodayView::TodayView(const Objects &objects, QWidget *parent)
    : Page(QString(), QString(), makeNewSpaceButton(), nullptr, parent)
    , m_objects(objects)
{
    setObjectName(QStringLiteral("today"));
    build();
    // A page not shown (one being left) draws nothing: it is brought up to date when it shows.
    connect(m_objects.hub, &Hub::changed, this, [this] {
        if (isVisible())
            refresh();
    });
    connect(m_objects.prefs, &Prefs::copyChanged, this, &TodayView::retitle);
    retitle();
}

TodayView::~TodayView()
{
    // The RowColumns are plain objects made with new, so the view deletes them itself. The cards
    // they point at belong to the widget tree.
    delete m_invitationsColumn;
    delete m_needsYouColumn;
    delete m_decisionsColumn;
}

void TodayView::build()
{
    // The page's header holds the button as its actions.
    m_newSpace = findChild<TarnuButton *>(QStringLiteral("newSpace"));
    connect(m_newSpace, &QAbstractButton::clicked, this,
        [this] { m_objects.router->setModal(Modal::newSpace()); });

    m_body = new QWidget;
    auto *stack = new QVBoxLayout(m_body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(28);

    auto *invitationsCard = new Card();
    m_invitationsColumn = new RowColumn(invitationsCard, {.ruleInset = 16});
    // Rows are their invitations: an answered one that leaves takes its busy row with it.
    m_invitations = std::make_unique<KeyedRows>(
        [this, invitationsCard](const JSON &invite) -> QWidget * {
            // Each invitation row is parented to the card it appears in.
            return new InvitationRow(invite, m_objects, invitationsCard);
        },
        [](QWidget *row, const JSON &invite) { static_cast<InvitationRow *>(row)->setInvite(invite); });
    m_invitationsSection = new PageSection(QString(), nullptr, invitationsCard);

    auto *needsYouCard = new Card();
    m_needsYouColumn = new RowColumn(needsYouCard, {.ruleInset = 52});
    // Rows are their entries: a row keeps its hover and focus while its entry stays.
    m_needsYou = std::make_unique<NeedsYouRows>([](const Hub::NeedsYou &entry) { return entry.id; },
        [this](const Hub::NeedsYou &) -> QWidget * {
            auto *row = new NeedsYouRow;
            connect(row, &QAbstractButton::clicked, this, [this, row] { openNeedsYou(row->entry()); });
            return row;
        },
        [this](QWidget *row, const Hub::NeedsYou &entry) {
            // Rows are told whether the copy is Arabic along with the entry.
            static_cast<NeedsYouRow *>(row)->setEntry(entry, m_objects.prefs->copy().isArabic());
        });
    m_needsYouSection = new PageSection(QString(), nullptr, needsYouCard);
    // Three placeholder rows with avatars stand in while loading.
    m_needsYouSkeleton = new SkeletonRows({.count = 3, .avatar = true}, needsYouCard);
    m_needsYouEmpty = new QWidget(needsYouCard);
    {
        auto *row = new QHBoxLayout(m_needsYouEmpty);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(10);
        row->addWidget(
            new SymbolView(QStringLiteral("checkmark.circle"), {.size = 15, .color = &ColorScheme::inkFaint}),
            0, Qt::AlignVCenter);
        auto *text = new Txt(QString(), Style::mutedBody);
        text->setObjectName(QStringLiteral("needsYouEmptyText"));
        row->addWidget(text, 1, Qt::AlignVCenter);
    }

    auto *spacesBody = new QWidget;
    auto *spacesColumn = new QVBoxLayout(spacesBody);
    spacesColumn->setContentsMargins(0, 0, 0, 0);
    m_grid = new TileGrid;
    spacesColumn->addWidget(m_grid);
    // Tiles are made as they come near the view, from the card's latest value; while the
    // overview loads the grid holds four skeleton tiles instead.
    m_grid->setMaker(
        [this](const JSON &card) -> QWidget * {
            // m_skeletons decides what the maker builds. refreshSpaces empties the grid whenever
            // it flips, so no skeleton cell ever receives a space's record.
            if (m_skeletons)
                return skeletonTile();
            auto *tile = new SpaceTile(card, m_objects, m_grid);
            // Each lift step of this tile asks the grid to redraw the shadow under it.
            connect(tile, &SpaceTile::lifted, m_grid, [grid = m_grid, tile] { grid->liftChanged(tile); });
            return tile;
        },
        [](QWidget *tile, const JSON &card) {
            // Tiles already made follow their card (their cell measures again when it changed).
            if (auto *space = qobject_cast<SpaceTile *>(tile))
                space->setCard(card);
        },
        [](QWidget *tile) {
            // A tile whose menu is open stays wherever the view goes.
            auto *space = qobject_cast<SpaceTile *>(tile);
            // This is the keep-alive test the grid is given.
            return space && space->menuOpen();
        });
    // Readers get a tile not made yet by its space's topic.
    m_grid->setDescriber(
        [this](const JSON &card) { return m_skeletons ? QString() : Today::readTile(card).topic; },
        QAccessible::Button);
    m_noSpaces = new StateView(QString(), std::nullopt, QStringLiteral("square.stack"),
        StateView::Action {QString(), [this] { m_objects.router->setModal(Modal::newSpace()); }});
    spacesColumn->addWidget(m_noSpaces);
    m_spacesSection = new PageSection(QString(), nullptr, spacesBody);

    auto *decisionsCard = new Card();
    m_decisionsColumn = new RowColumn(decisionsCard, {.ruleInset = 16});
    m_decisionsSection = new PageSection(QString(), nullptr, decisionsCard);

    for (QWidget *section : {m_invitationsSection, m_needsYouSection, m_spacesSection, m_decisionsSection}) {
        stack->addWidget(section);
        // Everything starts hidden; refresh decides what shows.
        section->hide();
    }
    stack->addStretch(1);
    setContent(m_body);
}

PageSection *TodayView::section(Section section) const
{
    switch (section) {
    case Section::invitations:
        return m_invitationsSection;
    case Section::needsYou:
        return m_needsYouSection;
    case Section::spaces:
        return m_spacesSection;
    case Section::decisions:
        return m_decisionsSection;
    }
    // This is reached only for a value outside the four sections, and gives null.
    return nullptr;
}

void TodayView::retitle()
{
    const Copy &copy = m_objects.prefs->copy();
    titleLabel()->setText(copy[u"t.shell.today"]);
    m_newSpace->setText(copy[u"t.shell.newSpace"]);
    m_newSpace->setAccessibleName(m_newSpace->text());
    // The tooltip also shows the shortcut text.
    tip(m_newSpace, copy[u"t.shell.newSpace"], QStringLiteral("⌘N"));
    m_invitationsSection->titleLabel()->setText(copy[u"t.hubPage.invitationsTitle"]);
    m_needsYouSection->titleLabel()->setText(copy[u"t.hubPage.needsYouTitle"]);
    m_spacesSection->titleLabel()->setText(copy[u"t.shell.spaces"]);
    m_decisionsSection->titleLabel()->setText(copy[u"t.hubPage.recentDecisionsTitle"]);
    // The empty row's text is found by the object name given to it in build.
    if (auto *text = m_needsYouEmpty->findChild<Txt *>(QStringLiteral("needsYouEmptyText")))
        text->setText(copy[u"t.hubPage.needsYouEmpty"]);
    m_noSpaces->titleLabel()->setText(copy[u"mac.noSpacesTitle"]);
    if (m_noSpaces->actionButton()) {
        m_noSpaces->actionButton()->setText(copy[u"t.shell.newSpace"]);
        m_noSpaces->actionButton()->setAccessibleName(copy[u"t.shell.newSpace"]);
    }
    // The rows' own wording follows the language even where their items stay as they were.
    m_needsYou->redrawAll();
    // retitle always ends in a refresh, even while hidden, so the constructor's call also fills
    // the page for the first time.
    refresh();
}

QDateTime TodayView::now() const
{
    return m_objects.clock->wallNow();
}

void TodayView::showEvent(QShowEvent *e)
{
    Page::showEvent(e);
    // A non-zero m_minuteTick means a tick is already running; a second show neither adds one nor
    // refreshes again.
    if (m_minuteTick)
        return;
    // The relative times (tile captions, decision captions) move on with the clock; one wake a
    // minute is all they need, and none while the page is not shown.
    m_minuteTick = m_objects.clock->every(60, this, [this] { refresh(); });
    refresh();
}

void TodayView::hideEvent(QHideEvent *e)
{
    Page::hideEvent(e);
    if (!m_minuteTick)
        return;
    m_objects.clock->cancel(m_minuteTick);
    // Zero marks that no tick is running, so the next show starts one.
    m_minuteTick = 0;
}

void TodayView::refresh()
{
    // The date is taken at every drawing; no timer keeps it.
    if (eyebrowLabel())
        eyebrowLabel()->setText(Today::eyebrowDate(m_objects.prefs->copy(), now()));
    Hub *hub = m_objects.hub;
    // The page counts as loading until the overview exists and holds a value.
    m_loading = !(hub->overview() && hub->overview()->value().has_value());
    const QList<JSON> invitations = Today::listOf(hub->invitations()->value());
    const QList<JSON> decisions = Today::shownDecisions(hub->decisions()->value());
    // For example, once loaded with 0 invitations and 3 decisions, the sections are needs-you,
    // spaces and decisions.
    m_sections = Today::sections(!m_loading, invitations.size(), decisions.size());

    // Invitations and decisions are filled only when their sections show; otherwise their rows
    // stay as they were, hidden.
    if (m_sections.contains(Section::invitations))
        refreshInvitations(invitations);
    // Needs-you and spaces appear in every section list, so they are always refreshed.
    refreshNeedsYou(m_loading);
    refreshSpaces(m_loading);
    if (m_sections.contains(Section::decisions))
        refreshDecisions(decisions);

    for (Section s : {Section::invitations, Section::needsYou, Section::spaces, Section::decisions})
        section(s)->setVisible(m_sections.contains(s));
}

void TodayView::refreshInvitations(const QList<JSON> &invitations)
{
    m_invitationsColumn->show(m_invitations->update(invitations));
}

void TodayView::refreshNeedsYou(bool loading)
{
    m_needsYouSkeleton->setVisible(loading);
    if (loading) {
        m_needsYouEmpty->hide();
        // While loading, the column holds only the skeleton, and the skeleton is the only widget
        // shown in it.
        m_needsYouColumn->show({m_needsYouSkeleton});
        return;
    }
    const Copy &copy = m_objects.prefs->copy();
    // The entries are worked out for the local time of now.
    const QList<Hub::NeedsYou> entries = m_objects.hub->needsYou(copy, now().toLocalTime());
    if (entries.isEmpty()) {
        m_needsYouColumn->show({m_needsYouEmpty});
        // The keyed rows are cleared, so their old widgets are not reused for a later list.
        m_needsYou->clear();
        return;
    }
    m_needsYouEmpty->hide();
    m_needsYouColumn->show(m_needsYou->update(entries));
}

void TodayView::refreshSpaces(bool loading)
{
    // Skeletons and tiles never share the grid: switching between them empties it first.
    if (loading != m_skeletons) {
        // The grid is emptied before the mode changes, so the maker never mixes the two kinds.
        m_grid->setRecords({}, Animate::No);
        m_skeletons = loading;
    }
    if (loading) {
        m_noSpaces->hide();
        m_grid->show();
        QList<JSON> skeletons;
        // Four fixed ids give four skeleton cells; the maker ignores their content.
        for (const char *key : {"0", "1", "2", "3"})
            skeletons << JSON::object({{"_id", key}});
        m_grid->setRecords(skeletons, Animate::No);
        return;
    }
    const QList<JSON> &cards = m_objects.hub->cards();
    if (cards.isEmpty()) {
        // With no spaces, the grid is emptied and hidden and the empty-state view takes its place.
        m_grid->setRecords({}, Animate::No);
        m_grid->hide();
        m_noSpaces->show();
        return;
    }
    m_noSpaces->hide();
    m_grid->show();
    // Tiles already made follow their card; the others are made from it near the view.
    m_grid->setRecords(cards, Animate::No);
}

void TodayView::refreshDecisions(const QList<JSON> &decisions)
{
    const Copy &copy = m_objects.prefs->copy();
    const QDateTime now = this->now();
    m_decisions = decisions;
    // The pool only grows. Each row keeps the index it was made with and opens whatever decision
    // sits at that position at click time, so spare rows past the current count are simply left
    // out of show.
    while (m_decisionRows.size() < decisions.size()) {
        auto *row = new DecisionRow;
        const int index = int(m_decisionRows.size());
        connect(row, &QAbstractButton::clicked, this, [this, index] { openDecision(index); });
        m_decisionRows << row;
    }
    QList<QWidget *> rows;
    for (int i = 0; i < decisions.size(); ++i) {
        static_cast<DecisionRow *>(m_decisionRows.at(i))
            ->setDecision(Today::readDecision(decisions.at(i)), copy, now);
        rows << m_decisionRows.at(i);
    }
    m_decisionsColumn->show(rows);
}

void TodayView::openNeedsYou(const Hub::NeedsYou &entry)
{
    if (entry.notification) {
        // A quick write: no client, or a failure, shows nothing; the entry leaves when the
        // server reports it read.
        write(m_objects,
            {QStringLiteral("notifications:markRead"),
                Args {{QStringLiteral("ids"), QStringList {*entry.notification}}}},
            {.failureKey = {}});
    }
    m_objects.router->openPath(entry.path);
}

void TodayView::openDecision(int index)
{
    if (index < 0 || index >= m_decisions.size())
        return;
    // The record is read again at click time, from the list stored by the last refresh.
    const Today::Decision decision = Today::readDecision(m_decisions.at(index));
    // A decision that names no space has nowhere to go.
    if (!decision.spaceId || decision.spaceId->isEmpty())
        return;
    // The idea opens at the decision's own block, with the keyboard on it.
    m_objects.router->setFocusIdea(decision.ideaId, decision.blockId);
    m_objects.router->go(Destination::space(*decision.spaceId));
}

QList<InvitationRow *> TodayView::invitationRows() const
{
    QList<InvitationRow *> rows;
    // Only InvitationRow widgets are collected, skipping the card's other children; the list is
    // empty while the section is hidden.
    if (!m_sections.contains(Section::invitations))
        return rows;
    QVBoxLayout *column = m_invitationsColumn->card()->content();
    for (int i = 0; i < column->count(); ++i) {
        if (auto *row = qobject_cast<InvitationRow *>(column->itemAt(i)->widget()))
            rows << row;
    }
    return rows;
}

QList<RowButton *> TodayView::needsYouRows() const
{
    QList<RowButton *> rows;
    // Only widgets that are RowButtons are collected from the card, in layout order.
    QVBoxLayout *column = m_needsYouColumn->card()->content();
    for (int i = 0; i < column->count(); ++i) {
        if (auto *row = qobject_cast<RowButton *>(column->itemAt(i)->widget()))
            rows << row;
    }
    return rows;
}

QList<RowButton *> TodayView::decisionRows() const
{
    QList<RowButton *> rows;
    if (!m_sections.contains(Section::decisions))
        return rows;
    // Only the first rows of the pool are returned, as many as there are decisions shown.
    return m_decisionRows.mid(0, m_decisions.size());
}

SpaceTile *TodayView::tile(const QString &id) const
{
    // This is null when the tile has not been made yet or the cell holds a skeleton.
    return qobject_cast<SpaceTile *>(m_grid->card(id));
}

QList<SpaceTile *> TodayView::tiles() const
{
    QList<SpaceTile *> tiles;
    for (QWidget *item : m_grid->items()) {
        if (auto *tile = qobject_cast<SpaceTile *>(item))
            tiles << tile;
    }
    return tiles;
}

int TodayView::hairlines(Section s) const
{
    switch (s) {
    case Section::invitations:
        return m_invitationsColumn->hairlines();
    case Section::needsYou:
        return m_needsYouColumn->hairlines();
    case Section::decisions:
        return m_decisionsColumn->hairlines();
    case Section::spaces:
        // The spaces section is a grid, not a card of rows, so it has no hairlines.
        return 0;
    }
    return 0;
}

} // namespace tarnu
