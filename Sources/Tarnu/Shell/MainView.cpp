#include "Tarnu/Shell/MainView.h"

#include "Tarnu/Chrome/SplitHandle.h"
#include "Tarnu/Chrome/TopBar.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Retire.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/ToggleMotion.h"
#include "Tarnu/Overlay/KeyMonitor.h"
#include "Tarnu/Overlay/ToastOverlay.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shell/CrossFade.h"
#include "Tarnu/Shell/Destinations.h"
#include "Tarnu/Shell/MainKeys.h"
#include "Tarnu/Shell/ModalHost.h"
#include "Tarnu/Shell/SearchPill.h"
#include "Tarnu/Shell/SidebarSlot.h"
#include "Tarnu/Sidebar/Sidebar.h"
#include "Tarnu/Space/SpaceView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextEdit>

#include <cmath>

namespace tarnu {

// The sidebar's column: as wide as the part of the sidebar that has come in, so the content
// column follows the motion; the sidebar itself keeps its full width and slides in from the
// leading edge (the right one in Arabic) while it fades.
class SidebarColumn final : public QWidget {
public:
    explicit SidebarColumn(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("sidebarColumn"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

    QPointer<QWidget> sidebar;

    void place(double fullWidth, double progress)
    {
        const int shown = int(std::lround(fullWidth * std::clamp(progress, 0.0, 1.0)));
        setFixedWidth(shown);
        if (!sidebar)
            return;
        const int full = int(std::lround(fullWidth));
        const int x = isRightToLeft() ? 0 : shown - full;
        sidebar->setGeometry(x, 0, full, height());
        // Fading needs the sidebar drawn offscreen; only while it moves.
        if (progress < 1.0) {
            auto *fade = qobject_cast<QGraphicsOpacityEffect *>(sidebar->graphicsEffect());
            if (!fade) {
                fade = new QGraphicsOpacityEffect(sidebar);
                sidebar->setGraphicsEffect(fade);
            }
            fade->setOpacity(std::clamp(progress, 0.0, 1.0));
        } else if (sidebar->graphicsEffect()) {
            sidebar->setGraphicsEffect(nullptr);
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (sidebar)
            sidebar->resize(sidebar->width(), height());
    }
};

MainView::MainView(QWidget *parent, Objects objects)
    : QWidget(parent)
    , m_objects(std::move(objects))
    , m_router(m_objects.router)
    , m_prefs(m_objects.prefs)
    , m_hub(m_objects.hub)
    , m_toasts(m_objects.toasts)
    , m_sidebarWidth(storedSidebarWidth())
    , m_sidebarShown(m_router->sidebarVisible() ? 1.0 : 0.0)
{
    setObjectName(QStringLiteral("mainView"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebarColumn = new SidebarColumn(this);
    m_handle = new SplitHandle(
        {[this] { return m_sidebarWidth; }, [this](const double &w) { setSidebarWidth(w); }},
        {kMinSidebarWidth, kMaxSidebarWidth}, this, m_prefs);
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("contentColumn"));
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_topBar = new TopBar(TopBar::Divider::none, nullptr, new SearchPill(nullptr, *m_router, *m_prefs),
        m_column, m_router, m_prefs, m_objects.windowState);
    m_columnLayout->addWidget(m_topBar);
    row->addWidget(m_sidebarColumn);
    row->addWidget(m_handle);
    row->addWidget(m_column, 1);
    m_fade = new CrossFade(m_column);
    // The content column reads from its top bar down into the screen under it, whenever that
    // screen was made; the screen keeps its own order (a page reads top to bottom, a space its
    // list before its open idea).
    TabStops::keepInOrder(m_column, [this] {
        QList<QWidget *> stops
            = m_topBar->isVisible() ? TabStops::inReadingOrder(m_topBar) : QList<QWidget *>();
        if (!m_content || !m_content->isVisible())
            return stops;
        // From the window's first widget: the screen's stops may stand before the screen itself.
        QWidget *top = m_content->window();
        for (QWidget *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
            if (m_content->isAncestorOf(w) && TabStops::isStop(w))
                stops << w;
        }
        return stops;
    });

    m_sidebarShown.setTolerance(0.002);
    m_sidebarShown.setOnStep([this] { layOutSidebar(); });
    m_sidebarShown.setOnFinished([this] { layOutSidebar(); });
    if (m_router->sidebarVisible())
        m_sidebarColumn->sidebar = makeSidebar(m_objects, m_sidebarColumn);
    layOutSidebar();

    m_shown = m_router->selection().value_or(Destination::today());
    showDestination(Animate::No);

    m_modalHost = new ModalHost(this, m_objects);
    m_toastOverlay = new ToastOverlay(this, m_toasts);
    m_toastOverlay->raise();

    connect(m_router, &Router::selectionChanged, this,
        [this] { showDestination(ToggleMotion::active() ? Animate::Yes : Animate::No); });
    // The arrow keys and the keyboard stay together: when the arrows move to the other column
    // while the keyboard is in this one's list, the keyboard goes along.
    connect(m_router, &Router::paneChanged, this, [this] {
        const Pane pane = m_router->pane();
        auto *sidebar = qobject_cast<Sidebar *>(m_sidebarColumn->sidebar);
        auto *space = qobject_cast<SpaceView *>(m_content);
        const bool inSidebar = sidebar && sidebar->hasKeyboard();
        const bool inIdeas = space && space->listHasKeyboard();
        if ((pane == Pane::ideas && inSidebar) || (pane == Pane::sidebar && inIdeas))
            keyboardToPane(pane);
    });
    connect(m_router, &Router::sidebarVisibleChanged, this, &MainView::followSidebarVisibility);
    connect(m_prefs, &Prefs::localeChanged, this, [this] { layOutSidebar(); });

    onKeyDown(this, [this](QKeyEvent *event) { return handle(event); });
}

MainView::~MainView() = default;

double MainView::storedSidebarWidth()
{
    // Kept inside the handle's range when read as well, so a hand-edited or damaged setting can
    // never squeeze the content column away.
    const QVariant stored = QSettings().value(QLatin1String(kSidebarWidthKey));
    bool ok = false;
    const double width = stored.toDouble(&ok);
    if (!ok || !std::isfinite(width))
        return kDefaultSidebarWidth;
    return std::clamp(width, kMinSidebarWidth, kMaxSidebarWidth);
}

void MainView::setSidebarWidth(double width)
{
    m_sidebarWidth = std::clamp(width, kMinSidebarWidth, kMaxSidebarWidth);
    QSettings().setValue(QLatin1String(kSidebarWidthKey), m_sidebarWidth);
    layOutSidebar();
}

QWidget *MainView::sidebar() const
{
    return m_sidebarColumn->sidebar;
}

QWidget *MainView::sidebarColumn() const
{
    return m_sidebarColumn;
}

void MainView::layOutSidebar()
{
    const double progress = m_sidebarShown.value();
    m_sidebarColumn->place(m_sidebarWidth, progress);
    m_handle->setVisible(progress > 0.0);
    // The content column follows in the same frame, not one event-loop turn later.
    if (layout())
        layout()->activate();
    // Hidden for good: the sidebar goes, and comes back built anew.
    if (!m_router->sidebarVisible() && !m_sidebarShown.running() && m_sidebarColumn->sidebar) {
        // With motion reduced this runs inside the key or click that hid the sidebar.
        Kit::retire(m_sidebarColumn->sidebar);
        m_sidebarColumn->sidebar = nullptr;
    }
}

void MainView::followSidebarVisibility()
{
    const bool visible = m_router->sidebarVisible();
    if (visible && !m_sidebarColumn->sidebar) {
        m_sidebarColumn->sidebar = makeSidebar(m_objects, m_sidebarColumn);
        m_sidebarColumn->sidebar->show();
    }
    const double target = visible ? 1.0 : 0.0;
    if (m_sidebarShown.target() != target || !m_sidebarShown.running())
        m_sidebarShown.animate(target);
    layOutSidebar();
}

void MainView::showDestination(Animate animated)
{
    const Destination wanted = m_router->selection().value_or(Destination::today());
    // Setting the destination that is shown keeps its screen; another space id is another screen.
    if (m_content && wanted == m_shown)
        return;
    if (animated == Animate::Yes && m_content)
        m_fade->start(m_column, ToggleMotion::fadeSeconds());
    m_shown = wanted;
    // The keyboard in the screen that goes, or nowhere, starts on the new one.
    QWidget *focus = window()->focusWidget();
    const bool adrift = !focus || focus == this || (m_content && m_content->isAncestorOf(focus));
    // A space opened from anywhere but the sidebar's own rows (the palette, a link, a click) takes
    // the keyboard into its idea list, where the arrow keys now act.
    auto *sidebar = qobject_cast<Sidebar *>(m_sidebarColumn->sidebar);
    const bool stepping = sidebar && sidebar->hasKeyboard();
    const bool inSheet = m_modalHost && focus && m_modalHost->isAncestorOf(focus);
    // The view holds the keyboard meanwhile: a focused widget that goes would pass it on to the
    // window's first Tab stop.
    if (adrift && isVisible() && focus != this) {
        m_replacing = true;
        setFocus(Qt::OtherFocusReason);
        m_replacing = false;
    }
    // The screen that goes may be where the key or the click that chose the new one is still
    // being delivered (↓ on today's first button steps the sidebar to the inbox): it is retired,
    // and deleted once that event is done.
    Kit::retire(m_content);
    const bool page = isPage(m_shown);
    m_topBar->setVisible(page);
    m_content = makeDestinationView(m_shown, m_objects, m_column);
    m_columnLayout->addWidget(m_content, 1);
    m_content->show();
    m_fade->raise();
    if (isVisible() && (adrift || (m_shown.isSpace() && !stepping && !inSheet)))
        takeKeyboard();
}

void MainView::takeKeyboard()
{
    if (auto *space = qobject_cast<SpaceView *>(m_content)) {
        space->takeKeyboard();
        return;
    }
    // A page: its first control, as Tab reaches it; the search pill above it when it has none.
    QList<QWidget *> stops = m_content ? TabStops::inChainOrder(m_content) : QList<QWidget *>();
    if (stops.isEmpty() && m_topBar->isVisible())
        stops = TabStops::inChainOrder(m_topBar);
    if (!stops.isEmpty())
        stops.first()->setFocus(Qt::OtherFocusReason);
}

void MainView::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (!m_replacing)
        takeKeyboard();
}

void MainView::keyboardToPane(Pane pane)
{
    const bool ring = TabStops::ringOn(window()->focusWidget());
    if (pane == Pane::sidebar) {
        if (auto *sidebar = qobject_cast<Sidebar *>(m_sidebarColumn->sidebar))
            sidebar->takeKeyboard(ring);
    } else if (pane == Pane::ideas) {
        if (auto *space = qobject_cast<SpaceView *>(m_content); space && !space->listHasKeyboard())
            space->takeKeyboard(ring);
    }
}

bool MainView::textHasKeyboard() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
        || qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus)
        || focus->testAttribute(Qt::WA_InputMethodEnabled);
}

bool MainView::handle(QKeyEvent *event)
{
    MainKeys::State state;
    state.pane = m_router->pane();
    state.arabic = m_prefs->isArabic();
    state.modalOpen = m_router->modal().has_value();
    state.textHasKeyboard = textHasKeyboard();
    state.sidebarVisible = m_router->sidebarVisible();
    state.selectionIsSpace = m_router->selection() && m_router->selection()->isSpace();
    state.toastHasAction = m_toasts->hasAction();

    using MainKeys::Action;
    switch (MainKeys::dispatch({event->key(), event->modifiers()}, state)) {
    case Action::none:
        return false;
    case Action::runToastAction:
        m_toasts->runAction();
        return true;
    case Action::deleteIdea:
        m_objects.spaceCommands->send(SpaceCommand::deleteIdea);
        return true;
    // The keyboard goes with the arrows: onto the current row of the column they moved.
    case Action::sidebarUp:
        stepSidebar(-1);
        keyboardToPane(Pane::sidebar);
        return true;
    case Action::sidebarDown:
        stepSidebar(1);
        keyboardToPane(Pane::sidebar);
        return true;
    case Action::toIdeas:
        m_router->setPane(Pane::ideas);
        keyboardToPane(Pane::ideas);
        return true;
    case Action::previousIdea:
        m_objects.spaceCommands->send(SpaceCommand::previousIdea);
        keyboardToPane(Pane::ideas);
        return true;
    case Action::nextIdea:
        m_objects.spaceCommands->send(SpaceCommand::nextIdea);
        keyboardToPane(Pane::ideas);
        return true;
    case Action::toSidebar:
        m_router->setPane(Pane::sidebar);
        keyboardToPane(Pane::sidebar);
        return true;
    }
    return false;
}

void MainView::stepSidebar(int delta)
{
    const Destination target = MainKeys::stepTarget(sidebarOrder(*m_hub), m_router->selection(), delta);
    // Written directly, not through `go`: the window is not brought forward and the router does
    // not move the pane. The step moves with the toggle motion, so the content cross-fades.
    ToggleMotion::animated([&] { m_router->setSelection(target); });
    m_router->setPane(Pane::sidebar);
}

void MainView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_toastOverlay->setGeometry(rect());
    layOutSidebar();
}

} // namespace tarnu
