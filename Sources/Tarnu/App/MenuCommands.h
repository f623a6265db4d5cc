// The menu commands of the whole client as actions: their keys work in every window of the client
// they are attached to, and their titles and enabling follow the session, preferences, router and
// updater at once.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

#include "Tarnu/App/MenuModel.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tarnu {

class Prefs;
class Session;
class SpaceCommands;
class Updates;

class MenuCommands final : public QObject {
    Q_OBJECT
public:
    struct Sources {
        Session *session = nullptr;
        Prefs *prefs = nullptr;
        Router *router = nullptr;
        Updates *updates = nullptr;
        SpaceCommands *spaceCommands = nullptr;
    };
    // What the commands ask of the application around them.
    struct Hooks {
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    MenuCommands(Sources sources, Hooks hooks, QObject *parent = nullptr);
    ~MenuCommands() override;

    // The state the commands follow, read from the objects now.
    static MenuInputs inputs(const Session *session, const Router *router, const Updates *updates);
    MenuInputs inputs() const;

    QAction *action(MenuCommand command) const { return m_actions.value(command); }
    // The menus in menu-bar order; they carry the actions.
    const QList<QMenu *> &menus() const { return m_menus; }

    // Makes the commands' keys work while `window` (a top-level window) is the active one.
    void attach(QWidget *window);
    // Fills a menu bar with the menus.
    void populate(QMenuBar *bar) const;

    // Re-reads titles and enabling; runs by itself on every change of the four objects.
    void refresh();

    // Runs a command's action, whatever its enabling (the actions check that first).
    void perform(MenuCommand command);

    // Whether a text field, editor or spin box has the keyboard.
    static bool textHasKeyboard();
    // The text-view rule of Ctrl+Up and Ctrl+Down: when the active window's focus is in a text
    // field or text view, moves its caret to the start (or end) of its text and answers true.
    static bool moveCaretInFocusedText(bool toEnd);

private:
    Sources m_sources;
    Hooks m_hooks;
    QHash<MenuCommand, QAction *> m_actions;
    QList<QMenu *> m_menus;
    QList<QPointer<QWidget>> m_windows;
};

} // namespace tarnu
