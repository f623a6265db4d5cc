#include "Tarnu/Space/SpaceView.h"

#include "Tarnu/Chrome/SplitHandle.h"
#include "Tarnu/Chrome/TopBar.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Retire.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shared/Write.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/SpaceActions.h"
#include "Tarnu/Space/SpaceTitleGroup.h"
#include "TarnuCore/Async.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Room.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QSettings>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

namespace {

constexpr qreal kListBars[] = {170, 130, 190, 150, 120, 160};

// The vertical rule between the loading look's two columns.
class Rule final : public QWidget {
public:
    explicit Rule(QWidget *parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Kit::color(&ColorScheme::line));
    }
};

} // namespace

SpaceView::SpaceView(QString spaceId, const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_spaceId(std::move(spaceId))
    , m_objects(objects)
    , m_space(new Live(objects.backend, this))
    , m_ideas(new Live(objects.backend, this))
    , m_ideasWidth(storedIdeasWidth())
{
    setObjectName(QStringLiteral("spaceView"));
    setProperty("spaceId", m_spaceId);

    auto *screen = new QVBoxLayout(this);
    screen->setContentsMargins(0, 0, 0, 0);
    screen->setSpacing(0);
    m_title = new SpaceTitleGroup(nullptr);
    m_actions = new SpaceActions(m_spaceId, m_objects, nullptr);
    m_actions->hide();
    m_bar = new TopBar(TopBar::Divider::shown, m_title, m_actions, this, m_objects.router, m_objects.prefs,
        m_objects.windowState);
    screen->addWidget(m_bar);
    auto *body = new QWidget(this);
    m_looks = new QStackedLayout(body);
    screen->addWidget(body, 1);

    // The loading look: placeholder bars shaped like the list and the detail.
    m_loading = new QWidget(body);
    m_loading->setObjectName(QStringLiteral("spaceLoading"));
    auto *loadingRow = new QHBoxLayout(m_loading);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(0);
    m_loadingList = new QWidget(m_loading);
    auto *bars = new QVBoxLayout(m_loadingList);
    bars->setContentsMargins(16, 16, 16, 16);
    bars->setSpacing(6);
    for (qreal width : kListBars) {
        auto *row = new QWidget(m_loadingList);
        row->setFixedHeight(24);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new Skeleton({.width = width, .height = 11, .radius = 5}, row), 0, Qt::AlignVCenter);
        line->addStretch(1);
        bars->addWidget(row);
    }
    bars->addStretch(1);
    loadingRow->addWidget(m_loadingList);
    loadingRow->addWidget(new Rule(m_loading));
    auto *loadingDetail = new QWidget(m_loading);
    auto *detailOuter = new QHBoxLayout(loadingDetail);
    detailOuter->setContentsMargins(36, 36, 36, 36);
    auto *detailBars = new QWidget(loadingDetail);
    detailBars->setMaximumWidth(IdeaDetail::kMaxWidth);
    auto *detailStack = new QVBoxLayout(detailBars);
    detailStack->setContentsMargins(0, 0, 0, 0);
    detailStack->setSpacing(14);
    detailStack->addWidget(new Skeleton({.width = 90, .height = 10, .radius = 5}, detailBars));
    detailStack->addWidget(new Skeleton({.width = 380, .height = 30, .radius = 8}, detailBars));
    detailStack->addWidget(new Skeleton({.height = 12, .radius = 5}, detailBars));
    detailStack->addWidget(new Skeleton({.width = 300, .height = 12, .radius = 5}, detailBars));
    detailStack->addStretch(1);
    detailOuter->addWidget(detailBars, 1);
    detailOuter->addStretch(0);
    loadingRow->addWidget(loadingDetail, 1);
    m_looks->addWidget(m_loading);

    // No access: its state, centred in the whole area (built with the language's texts).
    m_noAccessArea = new QWidget(body);
    new QVBoxLayout(m_noAccessArea);
    m_looks->addWidget(m_noAccessArea);

    // The space: the idea list, the split handle and the detail column.
    m_spaceArea = new QWidget(body);
    m_spaceArea->setObjectName(QStringLiteral("spaceArea"));
    auto *columns = new QHBoxLayout(m_spaceArea);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    m_list = new IdeaList(m_objects, m_spaceArea);
    m_handle
        = new SplitHandle({[this] { return m_ideasWidth; }, [this](const double &w) { setIdeasWidth(w); }},
            {kMinIdeasWidth, kMaxIdeasWidth}, m_spaceArea, m_objects.prefs);
    m_detailColumn = new QWidget(m_spaceArea);
    m_detailColumn->setObjectName(QStringLiteral("detailColumn"));
    auto *detailLayout = new QVBoxLayout(m_detailColumn);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    columns->addWidget(m_list);
    columns->addWidget(m_handle);
    columns->addWidget(m_detailColumn, 1);
    m_looks->addWidget(m_spaceArea);
    setIdeasWidth(m_ideasWidth);

    m_list->onSelect = [this](const QString &id) { setSelected(id); };
    m_list->onAdding = [this](bool adding) { m_adding = adding; };
    m_list->onMove = [this](const QString &id, int index) { move(id, index, m_shown); };
    m_list->onDelete = [this](const QString &id) { remove(id, m_shown); };

    connect(m_space, &Live::valueChanged, this, &SpaceView::roomChanged);
    connect(m_space, &Live::failedChanged, this, &SpaceView::refresh);
    connect(m_ideas, &Live::valueChanged, this, &SpaceView::ideasChanged);
    connect(m_objects.spaceCommands, &SpaceCommands::commands, this,
        [this](SpaceCommand command) { handle(command, m_shown); });
    // Whoever asks for an idea sets it and then opens its space. A link to another space's idea
    // arrives while this screen still shows: the idea is taken on the next turn, by the screen of
    // the space then selected (a new screen takes it when it is shown).
    connect(m_objects.router, &Router::focusIdeaChanged, this, [this] {
        if (!isVisible() || !m_objects.router->focusIdea())
            return;
        QTimer::singleShot(0, this, [this] {
            const std::optional<Destination> shown = m_objects.router->selection();
            const bool otherSpace = shown && shown->isSpace() && shown->spaceId() != m_spaceId;
            if (isVisible() && !otherSpace)
                takeFocusIdea();
        });
    });
    connect(m_objects.prefs, &Prefs::copyChanged, this, &SpaceView::rebuildStates);
    Kit::follow(this);
    rebuildStates();
}

SpaceView::~SpaceView()
{
    leave();
}

double SpaceView::storedIdeasWidth()
{
    const QVariant stored = QSettings().value(QLatin1String(kIdeasWidthKey));
    bool ok = false;
    const double width = stored.toDouble(&ok);
    if (!ok || !std::isfinite(width))
        return kDefaultIdeasWidth;
    // Kept inside the handle's range when read, so a damaged setting cannot squeeze the detail away.
    return std::clamp(width, kMinIdeasWidth, kMaxIdeasWidth);
}

void SpaceView::setIdeasWidth(double width)
{
    const bool changed = width != m_ideasWidth;
    m_ideasWidth = std::clamp(width, kMinIdeasWidth, kMaxIdeasWidth);
    const int w = int(std::lround(m_ideasWidth));
    m_list->setFixedWidth(w);
    m_loadingList->setFixedWidth(w);
    if (changed)
        QSettings().setValue(QLatin1String(kIdeasWidthKey), m_ideasWidth);
}

void SpaceView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    start();
    takeFocusIdea();
}

void SpaceView::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (!e->spontaneous())
        leave();
}

void SpaceView::start()
{
    Args args;
    args.insert(QStringLiteral("spaceId"), m_spaceId);
    m_space->watch(QStringLiteral("spaces:getById"), args, false);
    m_ideas->watch(QStringLiteral("ideas:getBySpace"), args, false);
    // Clears the space's unread mark; a failure is of no consequence here.
    write(m_objects, {QStringLiteral("hub:markOpened"), args}, {.failureKey = {}});
    refresh();
}

void SpaceView::takeFocusIdea()
{
    if (!m_objects.router->focusIdea())
        return;
    const QString id = *m_objects.router->focusIdea();
    const std::optional<QString> block = m_objects.router->focusBlock();
    m_objects.router->setFocusIdea(std::nullopt);
    m_focusBlock.reset();
    if (block)
        m_focusBlock = std::pair {id, *block};
    setSelected(id);
}

void SpaceView::leave()
{
    Router *router = m_objects.router;
    if (router && router->current() && router->current()->id == m_spaceId)
        router->setCurrent(std::nullopt);
}

SpaceLogic::Look SpaceView::look() const
{
    return SpaceLogic::look(m_space->value(), m_space->failed());
}

void SpaceView::roomChanged()
{
    const std::optional<JSON> &room = m_space->value();
    if (room && !room->isNull()) {
        const Router::CurrentSpace current {m_spaceId, Room::canEdit(*room)};
        if (m_objects.router->current() != current)
            m_objects.router->setCurrent(current);
    }
    refresh();
}

void SpaceView::ideasChanged()
{
    const QStringList ids = Idea::ids(m_ideas->value());
    // The idea on show removed by someone else: the selection, the detail and the keyboard (when
    // it is on the list) go on to its neighbour together, the list learning of it before the rows
    // change.
    if (const auto next = SpaceLogic::selectionAfter(m_shown, ids, m_selected)) {
        m_selected = *next;
        m_list->setSelected(m_selected);
    }
    m_pending.arrived(ids);
    refresh();
}

QList<JSON> SpaceView::ordered(const QList<JSON> &list) const
{
    return SpaceLogic::ordered(list, m_pending.order());
}

void SpaceView::setSelected(const std::optional<QString> &id)
{
    m_selected = id;
    const std::optional<JSON> &room = m_space->value();
    m_list->setSelected(m_selected);
    refreshDetail(room && !room->isNull() ? *room : JSON(), m_ideas->value().has_value());
}

void SpaceView::setAdding(bool adding)
{
    m_adding = adding;
    m_list->setAdding(adding);
}

namespace {

bool same(const std::optional<JSON> &a, const std::optional<JSON> &b)
{
    return a.has_value() == b.has_value() && (!a || JSON::equalSharing(*a, *b));
}

} // namespace

void SpaceView::refresh()
{
    // A live update touches the room or the ideas, not both: each part is pushed only when what
    // it is made from changed (records compare by their shared payloads, so an untouched record
    // costs a pointer comparison). The list keeps the selection it was handed by setSelected.
    const std::optional<JSON> &roomValue = m_space->value();
    const bool failed = m_space->failed();
    const bool roomNew = !m_pushed.valid || failed != m_pushed.failed || !same(roomValue, m_pushed.room);
    const JSON room = roomValue && !roomValue->isNull() ? *roomValue : JSON();
    if (roomNew) {
        m_title->setRoom(roomValue);
        // The actions show only for a room the user can see.
        const bool known = roomValue && !roomValue->isNull();
        if (known)
            m_actions->setRoom(*roomValue);
        m_actions->setVisible(known);
        switch (SpaceLogic::look(roomValue, failed)) {
        case SpaceLogic::Look::loading:
            m_looks->setCurrentWidget(m_loading);
            break;
        case SpaceLogic::Look::noAccess:
            m_looks->setCurrentWidget(m_noAccessArea);
            break;
        case SpaceLogic::Look::space:
            m_looks->setCurrentWidget(m_spaceArea);
            break;
        }
        m_list->setRoom(room);
    }
    const std::optional<JSON> &ideasValue = m_ideas->value();
    const bool loaded = ideasValue.has_value();
    const bool ideasNew
        = !m_pushed.valid || !same(ideasValue, m_pushed.ideas) || m_pending.order() != m_pushed.order;
    if (ideasNew) {
        m_shown = ordered(Idea::list(ideasValue));
        m_list->setIdeas(m_shown, loaded);
    }
    m_list->setAdding(m_adding);
    m_pushed = {true, roomValue, failed, ideasValue, m_pending.order()};
    if (roomNew || ideasNew)
        refreshDetail(room, loaded);
}

void SpaceView::refreshDetail(const JSON &room, bool loaded)
{
    const SpaceLogic::Detail detail = SpaceLogic::detail(m_shown, loaded, m_selected);
    QLayout *column = m_detailColumn->layout();
    // A detail that goes while it has the keyboard hands it to the idea list's current row: the
    // idea the user moved to.
    QWidget *focus = window()->focusWidget();
    const bool keyboardInDetail = m_detail && focus && m_detail->isAncestorOf(focus);
    const bool ring = keyboardInDetail && TabStops::ringOn(focus);
    const QPointer<IdeaDetail> before = m_detail;
    // A detail or an empty state that goes may be where the key or the click that changed the
    // list is still being delivered: they are retired, not deleted.
    if (detail.kind != SpaceLogic::Detail::Kind::idea && m_detail) {
        Kit::retire(m_detail);
        m_detail = nullptr;
    }
    if (detail.kind != SpaceLogic::Detail::Kind::emptySpace && m_empty) {
        Kit::retire(m_empty);
        m_empty = nullptr;
        m_emptyCanEdit.reset();
    }
    switch (detail.kind) {
    case SpaceLogic::Detail::Kind::idea:
        if (m_detail && m_detail->ideaId() == Idea::id(detail.idea)) {
            m_detail->setRecords(room, detail.idea, detail.index);
        } else {
            // Another idea is another detail, with state of its own.
            Kit::retire(m_detail);
            m_detail = new IdeaDetail(room, detail.idea, detail.index, m_objects, m_detailColumn);
            column->addWidget(m_detail);
            m_detail->show();
            if (isVisible())
                fadeIn(m_detail);
        }
        break;
    case SpaceLogic::Detail::Kind::emptySpace: {
        const bool edit = Room::canEdit(room);
        if (m_empty && m_emptyCanEdit == edit)
            break;
        Kit::retire(m_empty);
        const Copy copy = m_objects.prefs->copy();
        std::optional<StateView::Action> action;
        if (edit)
            action = StateView::Action {copy[u"t.space.addFirstIdea"], [this] { setAdding(true); }};
        m_empty = new StateView(copy[u"t.space.noIdeas"], std::nullopt,
            QStringLiteral("rectangle.on.rectangle"), action, m_detailColumn);
        m_empty->setObjectName(QStringLiteral("emptySpace"));
        m_emptyCanEdit = edit;
        static_cast<QVBoxLayout *>(column)->addWidget(m_empty, 1, Qt::AlignCenter);
        m_empty->show();
        break;
    }
    case SpaceLogic::Detail::Kind::blank:
        break;
    }
    if (keyboardInDetail && m_detail.data() != before.data())
        m_list->takeKeyboard(ring);
    // The block a link or a search named, on the idea it belongs to: shown and given the keyboard
    // once its card has come. Another idea shown meanwhile lets it go.
    if (m_focusBlock && m_detail) {
        const auto [idea, block] = *std::exchange(m_focusBlock, std::nullopt);
        if (m_detail->ideaId() == idea)
            m_detail->focusBlock(block);
    }
}

void SpaceView::takeKeyboard(bool ring)
{
    m_list->takeKeyboard(ring);
}

bool SpaceView::listHasKeyboard() const
{
    return m_list->hasKeyboard();
}

void SpaceView::rebuildStates()
{
    const Copy copy = m_objects.prefs->copy();
    delete m_noAccess;
    Router *router = m_objects.router;
    m_noAccess = new StateView(copy[u"t.stateScreens.noAccessTitle"], copy[u"t.stateScreens.noAccessBody"],
        QStringLiteral("lock"), StateView::Action {copy[u"t.stateScreens.goToSpaces"], [router] {
                                                       if (router)
                                                           router->go(Destination::today());
                                                   }});
    m_noAccess->setObjectName(QStringLiteral("noAccess"));
    static_cast<QVBoxLayout *>(m_noAccessArea->layout())->addWidget(m_noAccess, 1, Qt::AlignCenter);
    m_noAccess->show();
    // The empty state's texts follow the language too.
    delete m_empty;
    m_emptyCanEdit.reset();
    m_pushed.valid = false;
    refresh();
}

void SpaceView::move(const QString &id, int target, const QList<JSON> &list)
{
    const std::optional<SpaceLogic::Move> plan = SpaceLogic::move(id, target, list);
    if (!plan)
        return;
    const int ticket = m_pending.started(plan->order);
    refresh();
    const QPointer<SpaceView> self(this);
    write(m_objects, {QStringLiteral("ideas:move"), plan->args()},
        {.done =
                [self, ticket] {
                    // The list that holds the move has arrived by now: the server's order shows,
                    // with any reorder someone else made meanwhile.
                    if (self && self->m_pending.returned(ticket))
                        self->refresh();
                },
            .failed =
                [self, ticket] {
                    // The server's order shows again.
                    if (!self)
                        return;
                    self->m_pending.failed(ticket);
                    self->refresh();
                }});
}

void SpaceView::remove(const QString &id, const QList<JSON> &list)
{
    const std::optional<SpaceLogic::Removal> plan
        = SpaceLogic::remove(m_space->value(), id, list, m_selected);
    if (!plan)
        return;
    if (plan->select)
        setSelected(*plan->select);
    Args args;
    args.insert(QStringLiteral("ideaId"), id);
    write(m_objects, {QStringLiteral("ideas:remove"), args});
    const Copy copy = m_objects.prefs->copy();
    const Objects objects = m_objects;
    const QPointer<SpaceView> self(this);
    m_objects.toasts->show(copy[u"t.space.movedToTrash"],
        Toasts::Action {copy[u"t.undoToast.action"], [objects, self, args, id] {
                            write(objects, {QStringLiteral("ideas:restoreIdea"), args});
                            // The restored idea comes back selected.
                            if (self)
                                self->setSelected(id);
                        }});
}

void SpaceView::handle(SpaceCommand command, const QList<JSON> &list)
{
    const SpaceLogic::Effect effect = SpaceLogic::handle(command, m_space->value(), list, m_selected);
    switch (effect.kind) {
    case SpaceLogic::Effect::Kind::none:
        break;
    case SpaceLogic::Effect::Kind::openNewIdea:
        setAdding(true);
        break;
    case SpaceLogic::Effect::Kind::select:
        setSelected(effect.ideaId);
        m_objects.router->setPane(Pane::ideas);
        break;
    case SpaceLogic::Effect::Kind::move:
        move(effect.move->ideaId, int(effect.move->order.indexOf(effect.move->ideaId)), list);
        break;
    case SpaceLogic::Effect::Kind::remove:
        remove(effect.removal->ideaId, list);
        break;
    }
}

namespace {

// The motion of one fade, living as long as the effect it drives.
class Fade final : public QObject {
public:
    explicit Fade(QGraphicsOpacityEffect *effect)
        : QObject(effect)
    {
        motion.setTolerance(0.01);
        motion.setOnStep([effect, this] { effect->setOpacity(std::clamp(motion.value(), 0.0, 1.0)); });
        motion.setOnFinished([effect] {
            // The effect goes once the view is fully there: drawing through it costs an
            // offscreen pass. Removed on the next turn, outside this callback.
            QTimer::singleShot(0, effect, [effect] {
                if (QWidget *w = qobject_cast<QWidget *>(effect->parent());
                    w && w->graphicsEffect() == effect)
                    w->setGraphicsEffect(nullptr);
            });
        });
    }
    Spring motion {0};
};

} // namespace

void SpaceView::fadeIn(QWidget *w)
{
    // Enters with the list motion.
    auto *effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(0);
    w->setGraphicsEffect(effect);
    (new Fade(effect))->motion.animate(1);
}

void SpaceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
}

} // namespace tarnu
