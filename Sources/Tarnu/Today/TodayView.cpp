#include "Tarnu/Today/TodayView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Tarnu/Backend.h"
#include "Tarnu/Clock.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/SymbolView.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Overlay/Tooltip.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Shared/Write.h"
#include "Tarnu/Today/InvitationRow.h"
#include "Tarnu/Today/SpaceTile.h"
#include "Tarnu/Today/TileGrid.h"
#include "TarnuCore/Async.h"

namespace tarnu {

using Today::Section;

namespace {

// The mark of a needs-you entry without a person: a four-pointed star on a soft accent disc.
class StarMark final : public QWidget {
public:
    StarMark()
    {
        setFixedSize(28, 28);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *centre = new QHBoxLayout(this);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(
            new SymbolView(QStringLiteral("sparkle"), 11, &ColorScheme::accentSoftInk), 0, Qt::AlignCenter);
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Kit::color(&ColorScheme::accentSoft));
        p.drawEllipse(QRectF(rect()));
    }
};

// One entry of the needs-you list: the person or the star, title and meta, a chevron.
class NeedsYouRow final : public RowButton {
public:
    NeedsYouRow()
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        m_avatar = new Avatar(QString(), std::nullopt, 28);
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_star = new StarMark;
        row->addWidget(m_avatar, 0, Qt::AlignVCenter);
        row->addWidget(m_star, 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(1);
        m_title = new Txt(QString(), TypeScale::label);
        m_title->setMaximumLines(1);
        m_meta = new Txt(QString(), TypeScale::caption, std::nullopt, &ColorScheme::inkMuted);
        m_meta->setMaximumLines(1);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_meta->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(m_title);
        lines->addWidget(m_meta);
        row->addLayout(lines, 1);
        row->addSpacing(8);
        m_chevron = new SymbolView(
            QStringLiteral("chevron.right"), 11, &ColorScheme::inkFaint, Symbols::Weight::Semibold);
        m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }

    void setEntry(const Hub::NeedsYou &entry, bool arabic)
    {
        m_entry = entry;
        m_avatar->setVisible(entry.actor.has_value());
        m_star->setVisible(!entry.actor.has_value());
        if (entry.actor)
            m_avatar->setPerson(*entry.actor, entry.actorImage);
        // A space's entry is titled with its topic; a notification's texts are the client's own
        // sentences with the names already inside.
        if (entry.notification) {
            m_title->setText(entry.title);
        } else {
            m_title->setUserText(entry.title);
        }
        m_meta->setText(entry.meta);
        m_chevron->setName(arabic ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"));
        setAccessibleName(entry.title);
        setAccessibleDescription(entry.meta);
    }
    const Hub::NeedsYou &entry() const { return m_entry; }

private:
    Hub::NeedsYou m_entry;
    Avatar *m_avatar;
    StarMark *m_star;
    Txt *m_title;
    Txt *m_meta;
    SymbolView *m_chevron;
};

// The outcome bar at the leading edge of a decision row, as tall as the row gives it.
class OutcomeBar final : public QWidget {
public:
    OutcomeBar()
    {
        setFixedWidth(3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Kit::follow(this);
    }
    QSize sizeHint() const override { return {3, 0}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Paint::fillContinuous(p, QRectF(rect()), 2, Kit::color(&ColorScheme::outcome));
    }
};

// One recent decision: the outcome bar, the decision and where and when it was made.
class DecisionRow final : public RowButton {
public:
    DecisionRow()
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(new OutcomeBar);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        m_text = new Txt(QString(), TypeScale::body, 700);
        m_text->setMaximumLines(2);
        m_where = new Txt(QString(), TypeScale::caption, std::nullopt, &ColorScheme::inkMuted);
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_where->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(m_text);
        lines->addWidget(m_where);
        row->addLayout(lines, 1);
    }

    void setDecision(const Today::Decision &decision, const Copy &copy, const QDateTime &now)
    {
        m_text->setUserText(decision.text);
        m_where->setText(Today::decisionWhere(decision, copy, now));
        setAccessibleName(decision.text);
        setAccessibleDescription(m_where->text());
    }

private:
    Txt *m_text;
    Txt *m_where;
};

// A placeholder tile while the overview loads.
QWidget *skeletonTile()
{
    auto *card = new Card(16);
    card->setMinimumHeight(int(SpaceTile::kMinHeight));
    card->content()->setSpacing(10);
    card->addWidget(new Skeleton(150, 14, 5));
    card->content()->addSpacing(22);
    card->content()->addStretch(1);
    card->addWidget(new Skeleton(std::nullopt, 4, 5));
    card->addWidget(new Skeleton(80, 9, 5));
    return card;
}

TarnuButton *makeNewSpaceButton()
{
    auto *button = new TarnuButton(QString(), QStringLiteral("plus"), TarnuButton::Kind::primary, false);
    button->setObjectName(QStringLiteral("newSpace"));
    return button;
}

} // namespace

// The rows inside one section's card, kept as widgets and re-stacked in order, with a hairline
// before every row but the first.
class TodayView::RowColumn {
public:
    RowColumn(Card *card, qreal inset)
        : m_card(card)
        , m_inset(inset)
    {
    }

    Card *card() const { return m_card; }

    void show(const QList<QWidget *> &rows)
    {
        if (rows == m_rows)
            return;
        QVBoxLayout *column = m_card->content();
        while (QLayoutItem *item = column->takeAt(0))
            delete item;
        for (QWidget *old : std::as_const(m_rows)) {
            if (!rows.contains(old))
                old->hide();
        }
        while (m_hairlines.size() < rows.size() - 1)
            m_hairlines.append(new Hairline(m_inset, m_card));
        for (int i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                column->addWidget(m_hairlines.at(i - 1));
                m_hairlines.at(i - 1)->show();
            }
            if (rows.at(i)->parentWidget() != m_card)
                rows.at(i)->setParent(m_card);
            column->addWidget(rows.at(i));
            rows.at(i)->show();
        }
        for (qsizetype i = std::max<qsizetype>(0, rows.size() - 1); i < m_hairlines.size(); ++i)
            m_hairlines.at(i)->hide();
        m_rows = rows;
    }

    int hairlines() const { return int(std::max<qsizetype>(0, m_rows.size() - 1)); }

private:
    Card *m_card;
    qreal m_inset;
    QList<QWidget *> m_rows;
    QList<Hairline *> m_hairlines;
};

TodayView::TodayView(const Objects &objects, QWidget *parent)
    : Page(QString(), QString(), makeNewSpaceButton(), nullptr, parent)
    , m_objects(objects)
{
    setObjectName(QStringLiteral("today"));
    build();
    connect(m_objects.hub, &Hub::changed, this, &TodayView::refresh);
    connect(m_objects.prefs, &Prefs::copyChanged, this, &TodayView::retitle);
    retitle();
}

TodayView::~TodayView()
{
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

    auto *invitationsCard = new Card(0);
    m_invitationsColumn = new RowColumn(invitationsCard, 16);
    // Rows are their invitations: an answered one that leaves takes its busy row with it.
    m_invitations = std::make_unique<KeyedRows>(
        [this, invitationsCard](const JSON &invite) -> QWidget * {
            return new InvitationRow(invite, m_objects, invitationsCard);
        },
        [](QWidget *row, const JSON &invite) { static_cast<InvitationRow *>(row)->setInvite(invite); });
    m_invitationsSection = new PageSection(QString(), nullptr, invitationsCard);

    auto *needsYouCard = new Card(0);
    m_needsYouColumn = new RowColumn(needsYouCard, 52);
    m_needsYouSection = new PageSection(QString(), nullptr, needsYouCard);
    m_needsYouSkeleton = new SkeletonRows(3, true, needsYouCard);
    m_needsYouEmpty = new QWidget(needsYouCard);
    {
        auto *row = new QHBoxLayout(m_needsYouEmpty);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(10);
        row->addWidget(new SymbolView(QStringLiteral("checkmark.circle"), 15, &ColorScheme::inkFaint), 0,
            Qt::AlignVCenter);
        auto *text = new Txt(QString(), TypeScale::body, std::nullopt, &ColorScheme::inkMuted);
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
        [this](const QString &key) -> QWidget * {
            if (m_skeletons)
                return skeletonTile();
            const auto card = m_cards.constFind(key);
            if (card == m_cards.cend())
                return nullptr;
            auto *tile = new SpaceTile(*card, m_objects, m_grid);
            connect(tile, &SpaceTile::lifted, m_grid, [grid = m_grid, tile] { grid->liftChanged(tile); });
            return tile;
        },
        [](QWidget *tile) {
            // A tile whose menu is open stays wherever the view goes.
            auto *space = qobject_cast<SpaceTile *>(tile);
            return space && space->menuOpen();
        });
    m_noSpaces = new StateView(QString(), std::nullopt, QStringLiteral("square.stack"),
        StateView::Action {QString(), [this] { m_objects.router->setModal(Modal::newSpace()); }});
    spacesColumn->addWidget(m_noSpaces);
    m_spacesSection = new PageSection(QString(), nullptr, spacesBody);

    auto *decisionsCard = new Card(0);
    m_decisionsColumn = new RowColumn(decisionsCard, 16);
    m_decisionsSection = new PageSection(QString(), nullptr, decisionsCard);

    for (QWidget *section : {m_invitationsSection, m_needsYouSection, m_spacesSection, m_decisionsSection}) {
        stack->addWidget(section);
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
    return nullptr;
}

void TodayView::retitle()
{
    const Copy &copy = m_objects.prefs->copy();
    titleLabel()->setText(copy[u"t.shell.today"]);
    m_newSpace->setText(copy[u"t.shell.newSpace"]);
    m_newSpace->setAccessibleName(m_newSpace->text());
    tip(m_newSpace, copy[u"t.shell.newSpace"], QStringLiteral("⌘N"));
    m_invitationsSection->titleLabel()->setText(copy[u"t.hubPage.invitationsTitle"]);
    m_needsYouSection->titleLabel()->setText(copy[u"t.hubPage.needsYouTitle"]);
    m_spacesSection->titleLabel()->setText(copy[u"t.shell.spaces"]);
    m_decisionsSection->titleLabel()->setText(copy[u"t.hubPage.recentDecisionsTitle"]);
    if (auto *text = m_needsYouEmpty->findChild<Txt *>(QStringLiteral("needsYouEmptyText")))
        text->setText(copy[u"t.hubPage.needsYouEmpty"]);
    m_noSpaces->titleLabel()->setText(copy[u"mac.noSpacesTitle"]);
    if (m_noSpaces->actionButton()) {
        m_noSpaces->actionButton()->setText(copy[u"t.shell.newSpace"]);
        m_noSpaces->actionButton()->setAccessibleName(copy[u"t.shell.newSpace"]);
    }
    refresh();
}

QDateTime TodayView::now() const
{
    return Clock::orSystem(m_objects.clock).wallNow();
}

void TodayView::showEvent(QShowEvent *e)
{
    Page::showEvent(e);
    if (m_minuteTick)
        return;
    const std::shared_ptr<Clock> clock = m_objects.clock ? m_objects.clock : Clock::system();
    // The relative times (tile captions, decision captions) move on with the clock; one wake a
    // minute is all they need, and none while the page is not shown.
    m_minuteTick = clock->every(60, this, [this] { refresh(); });
    refresh();
}

void TodayView::hideEvent(QHideEvent *e)
{
    Page::hideEvent(e);
    if (!m_minuteTick)
        return;
    (m_objects.clock ? m_objects.clock : Clock::system())->cancel(m_minuteTick);
    m_minuteTick = 0;
}

void TodayView::refresh()
{
    // The date is taken at every drawing; no timer keeps it.
    if (eyebrowLabel())
        eyebrowLabel()->setText(Today::eyebrowDate(m_objects.prefs->copy(), now()));
    Hub *hub = m_objects.hub;
    m_loading = !(hub->overview() && hub->overview()->value().has_value());
    const QList<JSON> invitations = Today::listOf(hub->invitations()->value());
    const QList<JSON> decisions = Today::shownDecisions(hub->decisions()->value());
    m_sections = Today::sections(!m_loading, invitations.size(), decisions.size());

    if (m_sections.contains(Section::invitations))
        refreshInvitations(invitations);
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
        m_needsYouColumn->show({m_needsYouSkeleton});
        return;
    }
    const Copy &copy = m_objects.prefs->copy();
    const QList<Hub::NeedsYou> entries = m_objects.hub->needsYou(copy, now().toLocalTime());
    if (entries.isEmpty()) {
        m_needsYouColumn->show({m_needsYouEmpty});
        qDeleteAll(m_needsYou);
        m_needsYou.clear();
        return;
    }
    m_needsYouEmpty->hide();
    const bool arabic = copy.isArabic();
    QHash<QString, RowButton *> kept;
    QList<QWidget *> rows;
    for (const Hub::NeedsYou &entry : entries) {
        if (kept.contains(entry.id))
            continue;
        auto *row = static_cast<NeedsYouRow *>(m_needsYou.take(entry.id));
        if (!row) {
            row = new NeedsYouRow;
            connect(row, &QAbstractButton::clicked, this, [this, row] { openNeedsYou(row->entry()); });
        }
        row->setEntry(entry, arabic);
        kept.insert(entry.id, row);
        rows << row;
    }
    m_needsYouColumn->show(rows);
    for (RowButton *gone : std::as_const(m_needsYou))
        gone->deleteLater();
    m_needsYou = kept;
}

void TodayView::refreshSpaces(bool loading)
{
    // Skeletons and tiles never share the grid: switching between them empties it first.
    if (loading != m_skeletons) {
        m_grid->setKeys({}, false);
        m_skeletons = loading;
    }
    if (loading) {
        m_noSpaces->hide();
        m_grid->show();
        m_cards.clear();
        m_grid->setKeys(
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, false);
        return;
    }
    const QList<JSON> &cards = m_objects.hub->cards();
    if (cards.isEmpty()) {
        m_grid->setKeys({}, false);
        m_cards.clear();
        m_grid->hide();
        m_noSpaces->show();
        return;
    }
    m_noSpaces->hide();
    m_grid->show();
    LazyGrid::Records list = LazyGrid::keyed(cards);
    m_cards = std::move(list.byKey);
    // Tiles already made follow their card (their cell measures again when it changed); the
    // others are made from the latest card when they come near the view.
    m_grid->refreshMade(
        m_cards, [](QWidget *tile, const JSON &card) { static_cast<SpaceTile *>(tile)->setCard(card); });
    m_grid->setKeys(list.keys, false);
}

void TodayView::refreshDecisions(const QList<JSON> &decisions)
{
    const Copy &copy = m_objects.prefs->copy();
    const QDateTime now = this->now();
    m_decisions = decisions;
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
    const Today::Decision decision = Today::readDecision(m_decisions.at(index));
    // A decision that names no space has nowhere to go.
    if (!decision.spaceId || decision.spaceId->isEmpty())
        return;
    m_objects.router->setFocusIdea(decision.ideaId);
    m_objects.router->go(Destination::space(*decision.spaceId));
}

QList<InvitationRow *> TodayView::invitationRows() const
{
    QList<InvitationRow *> rows;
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
    return m_decisionRows.mid(0, m_decisions.size());
}

SpaceTile *TodayView::tile(const QString &id) const
{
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
        return 0;
    }
    return 0;
}

} // namespace tarnu
