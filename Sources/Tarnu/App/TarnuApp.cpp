#include "Tarnu/App/TarnuApp.h"
#include "Tarnu/Live/Appearance.h"

#include <QApplication>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "Platform/DesktopSettings.h"
#include "Tarnu/App/AppUrls.h"
#include "Tarnu/App/MenuCommands.h"
#include "Tarnu/App/UnsentPrompt.h"
#include "Tarnu/Base/Clock.h"
#include "Tarnu/Base/Opener.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/BrowserNotice.h"
#include "Tarnu/Chrome/CardWindow.h"
#include "Tarnu/Commands/MainWindowFront.h"
#include "Tarnu/Commands/OpenSettings.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Live/TitleBarAction.h"
#include "Tarnu/MenuBar/MenuBarExtra.h"
#include "Tarnu/MenuBar/MenuBarLabel.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/OverlayClock.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Settings/SettingsView.h"
#include "Tarnu/Updates/Updates.h"
#include "TarnuCore/Async.h"

namespace tarnu {

namespace {
QPointer<TarnuApp> g_instance;

// Shows a top-level window and brings it in front of the others.
void front(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

TarnuApp::TarnuApp(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_session(m_options.session ? m_options.session : Session::shared())
    , m_prefs(m_options.prefs ? m_options.prefs : Prefs::shared())
    , m_router(m_options.router ? m_options.router : Router::shared())
    , m_updates(m_options.updates ? m_options.updates : Updates::shared())
    , m_clock(m_options.clock ? m_options.clock : Clock::system())
{
    g_instance = this;
    // The application's own session runs the application's hub.
    if (!m_options.session)
        m_session->attach(m_router, Hub::shared());
    // Motion and the overlays' delays are app-wide: they run on the clock every screen gets.
    Motion::shared()->setClock(m_clock);
    OverlayClock::shared()->setClock(m_clock);
    // Whatever navigates (a link, a menu, a notification) shows the main window in front.
    connect(m_router, &Router::wentTo, this, [] { bringMainWindowForward(); });
    setOpenSettingsHandler([] {
        if (g_instance)
            g_instance->showSettings();
    });
    // An address no browser opened is shown for the user to open by hand.
    Opener::setReport([](const QUrl &url) { BrowserNotice::present(url); });
    // Title bars follow the desktop's double-click setting, read from now on rather than at the
    // first double click.
    TitleBarAction::shared();

    MenuCommands::Hooks hooks;
    hooks.openSettings = [this] { showSettings(); };
    hooks.quit = [this] { quit(); };
    m_commands
        = new MenuCommands({m_session, m_prefs, m_router, m_updates, SpaceCommands::shared()}, hooks, this);

    const bool tray = m_options.tray.value_or(MenuBarExtra::available());
    if (tray) {
        m_label = new MenuBarLabel(
            objects(), [] { return DesktopSettings::shared()->isDark(); }, this);
        MenuBarView::Hooks panelHooks;
        panelHooks.openMain = [this] { showMainWindow(); };
        panelHooks.quit = [this] { quit(); };
        m_extra = new MenuBarExtra(m_label, objects(), panelHooks, this);
    }
    // With a tray the client lives on in it after its last window closes; without one it ends
    // like any other application, through the same quit as the menu's, which first waits for the
    // writes still on their way and asks before dropping them.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        app->setQuitOnLastWindowClosed(false);
        if (!tray)
            connect(app, &QGuiApplication::lastWindowClosed, this, [this] {
                if (!m_quitting)
                    quit();
            });
    }
}

TarnuApp::~TarnuApp()
{
    setOpenSettingsHandler({});
    Opener::setReport({});
    // The application's clock goes with it.
    Motion::shared()->setClock(Clock::system());
    OverlayClock::shared()->setClock(Clock::system());
    delete m_main;
    delete m_settings;
}

TarnuApp *TarnuApp::instance()
{
    return g_instance;
}

void TarnuApp::launch(const QList<QUrl> &launchUrls)
{
    Fonts::registerFonts();
    Appearance::shared()->apply();
    if (m_extra)
        m_extra->show();
    showMainWindow();
    // The URLs this launch was opened with, once the event loop runs.
    QTimer::singleShot(0, this, [this, launchUrls] {
        for (const QUrl &url : launchUrls)
            openUrl(url);
    });
}

Objects TarnuApp::objects() const
{
    return Objects {.session = *m_session,
        .router = *m_router,
        .prefs = *m_prefs,
        .hub = *Hub::shared(),
        .toasts = *Toasts::shared(),
        .clock = m_clock,
        .backend = backend(),
        .spaceCommands = *SpaceCommands::shared(),
        .theme = *Theme::shared(),
        .menus = *MenuController::shared(),
        .windowState = *WindowState::shared()};
}

void TarnuApp::createMainWindow()
{
    QWidget *window = m_options.makeMainWindow ? m_options.makeMainWindow(objects()) : new QWidget;
    window->setObjectName(QStringLiteral("main"));
    window->setWindowTitle(QStringLiteral("Tarnu"));
    window->resize(kMainWidth, kMainHeight);
    m_commands->attach(window);
    // The menus go into the desktop's global menu where there is one; the window itself has no
    // room for a menu bar, and every command has its key.
    auto *bar = new QMenuBar(window);
    m_commands->populate(bar);
    if (!bar->isNativeMenuBar())
        bar->hide();
    m_menuBar = bar;
    tarnuAppearance(window);
    m_main = window;
}

void TarnuApp::showMainWindow()
{
    if (!m_main)
        createMainWindow();
    front(m_main);
    fireAndForget(m_session->start());
}

void TarnuApp::openUrl(const QUrl &url)
{
    if (!url.isValid())
        return;
    if (!m_main || !m_main->isVisible())
        showMainWindow();
    openAppUrl(url, m_router, m_session);
}

void TarnuApp::showSettings()
{
    if (!m_settings) {
        // A dialog for the desktop: one that belongs to the main window (below) is kept with it.
        auto *window = new QWidget(nullptr, Qt::Dialog);
        window->setObjectName(QStringLiteral("settingsWindow"));
        auto *column = new QVBoxLayout(window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSizeConstraint(QLayout::SetFixedSize);
        column->addWidget(new SettingsView(objects(), *m_updates));
        window->setWindowTitle(m_prefs->copy()[u"t.settingsPage.title"]);
        connect(m_prefs, &Prefs::copyChanged, window,
            [window, prefs = m_prefs] { window->setWindowTitle(prefs->copy()[u"t.settingsPage.title"]); });
        m_commands->attach(window);
        // Like any desktop settings window, it closes on Escape and on the close-window keys.
        connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated, window,
            &QWidget::close);
        connect(new QShortcut(QKeySequence::Close, window), &QShortcut::activated, window, &QWidget::close);
        tarnuAppearance(window);
        m_settings = window;
    }
    // Settings belong to the main window where it shows: the desktop keeps them above it and
    // treats them as its dialog, and they come over it rather than wherever the desktop puts new
    // windows.
    if (!m_settings->isVisible() && m_main && m_main->isVisible() && !m_main->isMinimized()) {
        m_settings->adjustSize();
        CardWindow::placeOver(m_settings, m_main);
    }
    front(m_settings);
}

Backend *TarnuApp::backend() const
{
    return m_options.backend ? m_options.backend : &Backend::shared();
}

void TarnuApp::quit()
{
    if (m_extra)
        m_extra->hidePanel();
    if (backend()->unansweredCount() == 0) {
        endNow();
        return;
    }
    if (m_unsentPrompt) {
        front(m_unsentPrompt);
        return;
    }
    // Asked again while waiting: the user has waited once, so the question comes at once.
    if (m_quitting) {
        if (m_askedAboutUnsent)
            askAboutUnsent();
        return;
    }
    m_quitting = true;
    m_askedAboutUnsent = false;
    fireAndForget(waitToQuit());
}

QCoro::Task<> TarnuApp::waitToQuit()
{
    const QPointer<TarnuApp> self(this);
    const std::shared_ptr<Clock> clock = m_clock;
    // A write that fails meanwhile puts its text back where it was typed and shows its failure:
    // quitting then would lose both, so the application stays.
    bool failed = false;
    const QMetaObject::Connection watch
        = connect(m_session->drafts(), &Drafts::returned, this, [&failed] { failed = true; });
    std::chrono::milliseconds waited {0};
    while (backend()->unansweredCount() > 0 && !failed) {
        if (waited >= kQuitGrace && !m_askedAboutUnsent && !m_unsentPrompt)
            askAboutUnsent();
        if (m_unsentPrompt && m_unsentPrompt->count() != backend()->unansweredCount())
            m_unsentPrompt->setUnsent(backend()->unansweredCount(), m_session->drafts()->unanswered());
        const Completion<> pause = clock->sleep(kQuitPoll);
        co_await pause;
        if (!self)
            co_return;
        if (!m_quitting) {
            disconnect(watch);
            co_return;
        }
        waited += kQuitPoll;
    }
    disconnect(watch);
    m_quitting = false;
    delete m_unsentPrompt;
    if (!failed) {
        endNow();
        co_return;
    }
    // The text is back where it was typed, with its failure shown: in a window the user can see,
    // even when closing the window started the quit.
    showMainWindow();
}

void TarnuApp::askAboutUnsent()
{
    if (m_unsentPrompt) {
        front(m_unsentPrompt);
        return;
    }
    const QPointer<TarnuApp> self(this);
    auto *prompt = new UnsentPrompt(backend()->unansweredCount(), m_session->drafts()->unanswered(), m_prefs,
        [self](UnsentPrompt::Choice choice) {
            if (!self)
                return;
            self->m_askedAboutUnsent = true;
            if (choice == UnsentPrompt::Choice::quitAnyway && self->m_quitting) {
                self->m_quitting = false;
                self->endNow();
            }
        });
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    m_unsentPrompt = prompt;
    tarnuAppearance(prompt);
    prompt->adjustSize();
    if (m_main && m_main->isVisible()) {
        prompt->winId();
        if (prompt->windowHandle() && m_main->windowHandle())
            prompt->windowHandle()->setTransientParent(m_main->windowHandle());
        prompt->move(m_main->frameGeometry().center() - prompt->rect().center());
    }
    front(prompt);
    // Return waits: the safe answer has the keyboard.
    prompt->waitButton()->setFocus(Qt::OtherFocusReason);
}

void TarnuApp::endNow()
{
    if (m_unsentPrompt)
        m_unsentPrompt->close();
    if (m_options.exit)
        m_options.exit();
    else
        QCoreApplication::quit();
}

} // namespace tarnu
