// The tray panel: what needs the user (the today page's list in a compact form), a new-space
// button, and rows that open the main window and quit.
#pragma once

#include "Tarnu/Live/Objects.h"

#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Live/Hub.h"

#include <QWidget>

#include <functional>

namespace tarnu {

class Hub;
class IconButton;
class Prefs;
class Router;
class Session;
class Txt;

class MenuBarView final : public QWidget {
    Q_OBJECT
public:
    // What the list shows.
    enum class ListState { signedOut, loading, empty, entries };

    // What the panel asks of the application.
    struct Hooks {
        // Opens the main window (or fronts it when it is open).
        std::function<void()> openMain;
        // Ends the application.
        std::function<void()> quit;
        // Closes the panel before a row's action runs.
        std::function<void()> dismiss;
    };

    static constexpr int kWidth = 310;

    explicit MenuBarView(const Objects &objects, Hooks hooks = {}, QWidget *parent = nullptr);

    // Which of the four lists is shown for a phase and the hub's state.
    static ListState listStateFor(bool ready, bool overviewLoaded, int entries);
    ListState listState() const { return m_state; }

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    void retitle();
    void openMain();
    void run(const std::function<void()> &action);
    QWidget *makeEntryRow(const QString &id);
    // The rows of the `entries` state, in the hub's order.
    QList<QWidget *> entryRows() const;

    // The suites reach the panel's parts through it (Tests/Support).
    friend struct MenuBarViewProbe;

    Objects m_objects;
    Hooks m_hooks;
    ListState m_state = ListState::signedOut;
    Txt *m_title = nullptr;
    IconButton *m_newSpace = nullptr;
    QWidget *m_list = nullptr;
    QWidget *m_openRow = nullptr;
    QWidget *m_quitRow = nullptr;
    // The list's identity: the entries it was last built from, so a change that leaves them as
    // they are touches nothing under the pointer.
    QStringList m_shownKeys;
    // The rows of the `entries` state by entry id, each with the entry it shows.
    KeyedRowsOf<QString, Hub::NeedsYou> m_entryRows;
};

} // namespace tarnu
