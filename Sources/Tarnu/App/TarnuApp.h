// The application: its long-lived objects, its three scenes (the main window, the settings window
// and the tray's menu-bar extra), the menu commands, the URLs of its scheme and when it ends.
#pragma once

#include "Tarnu/App/UnsentPrompt.h"
#include "Tarnu/Live/Objects.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QMenuBar;
class QWidget;

namespace tarnu {

class Backend;
class Clock;
class MenuBarExtra;
class MenuBarLabel;
class MenuCommands;
class Prefs;
class Router;
class Session;
class Updates;

class TarnuApp final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Builds the main window's root (its content, chrome and key handling). Called at launch
        // and again when the window is opened after it was closed and destroyed.
        std::function<QWidget *(const Objects &)> makeMainWindow;
        // Whether to put the menu-bar extra in the tray; the desktop's answer when unset. Without
        // a tray the application ends with its last window, like any other.
        std::optional<bool> tray;
        // The long-lived objects; the shared ones of the run when unset (tests put in their own).
        Session *session = nullptr;
        Prefs *prefs = nullptr;
        Router *router = nullptr;
        Updates *updates = nullptr;
        // The backend slot and the clock of the run's writes and waits; the shared ones when
        // unset.
        Backend *backend = nullptr;
        std::shared_ptr<Clock> clock;
        // Ends the process's event loop; tests watch it instead.
        std::function<void()> exit;
    };

    explicit TarnuApp(Options options, QObject *parent = nullptr);
    ~TarnuApp() override;

    // The one application object of the run, while it exists.
    static TarnuApp *instance();

    // Registers the fonts, applies the appearance, shows the main window and the tray icon, and
    // hands the launch's URLs to the router once the event loop runs.
    void launch(const QList<QUrl> &launchUrls = {});

    // Opens the main window, or fronts it when it is open; its content starts the session, which
    // does nothing after the first time.
    void showMainWindow();
    // A URL of the application's scheme, from a launch or a later hand-over: opens the main
    // window again when it was closed (so that a link never lands out of sight), then hands the
    // URL to the router.
    void openUrl(const QUrl &url);
    // Opens the settings window, or fronts it.
    void showSettings();
    // Ends the application. Writes still on their way get a short while to be answered first;
    // when some remain, the user is told what has not been sent and chooses to wait for it (the
    // application then ends once everything is answered) or to quit anyway. A write that fails
    // meanwhile stops the quitting: its text is back where it was typed, and the failure shows.
    void quit();
    // The question asked when writes remain; null when none is open.
    UnsentPrompt *unsentPrompt() const { return m_unsentPrompt; }
    // Whether a quit is waiting for writes to be answered.
    bool quitting() const { return m_quitting; }

    QWidget *mainWindow() const { return m_main; }
    QWidget *settingsWindow() const { return m_settings; }
    MenuBarExtra *menuBarExtra() const { return m_extra; }
    MenuCommands *commands() const { return m_commands; }
    bool hasTray() const { return m_extra != nullptr; }

    // The long-lived objects, created on first use and kept for the run.
    Session *session() const { return m_session; }
    Prefs *prefs() const { return m_prefs; }
    Router *router() const { return m_router; }
    Updates *updates() const { return m_updates; }

    static constexpr int kMainWidth = 1180;
    static constexpr int kMainHeight = 780;
    // How long a quit waits for unanswered writes before it asks, and how often it looks.
    static constexpr std::chrono::milliseconds kQuitGrace {3000};
    static constexpr std::chrono::milliseconds kQuitPoll {100};

private:
    void createMainWindow();
    QCoro::Task<> waitToQuit();
    void askAboutUnsent();
    void endNow();
    Backend *backend() const;
    // The objects the tray and the settings window work with.
    Objects objects() const;

    Options m_options;
    Session *m_session;
    Prefs *m_prefs;
    Router *m_router;
    Updates *m_updates;
    std::shared_ptr<Clock> m_clock;
    MenuCommands *m_commands = nullptr;
    MenuBarLabel *m_label = nullptr;
    MenuBarExtra *m_extra = nullptr;
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_settings;
    QPointer<QMenuBar> m_menuBar;
    QPointer<UnsentPrompt> m_unsentPrompt;
    bool m_quitting = false;
    // The user chose to wait: the next quit asks at once.
    bool m_askedAboutUnsent = false;
};

} // namespace tarnu
