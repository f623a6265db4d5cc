/*
 * Builds the application's menus once from buildMenus and keeps them current. Each entry that is
 * not a divider becomes one QAction, stored by its command. Whenever the session phase, language,
 * route, selection, sidebar, update check or focus changes, a later build only retitles and
 * enables those actions. Attached windows share the same actions, so their shortcuts follow the
 * same enabled state. A triggered action goes to perform, which sends pages to the router, sheets
 * to its modal, and space commands to SpaceCommands.
 */
#include "Tarnu/App/MenuCommands.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "Tarnu/Base/Shortcuts.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Live/HubPages.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Updates/Updates.h"

namespace tarnu {

MenuCommands::MenuCommands(Sources sources, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_hooks(std::move(hooks))
{
    const MenuInputs now = inputs();
    const QList<MenuSection> sections = buildMenus(now, m_sources.prefs->copy());
    for (const MenuSection &section : sections) {
        // Made without a parent and owned through m_menus; the destructor deletes them.
        auto *menu = new QMenu(section.title);
        for (const MenuEntry &entry : section.entries) {
            if (entry.isDivider()) {
                menu->addSeparator();
                continue;
            }
            // Only a divider lacks a command, and dividers were skipped above.
            const MenuCommand command = *entry.command;
            auto *action = new QAction(entry.title, this);
            if (!entry.keys.isEmpty())
                action->setShortcut(Shortcuts::sequence(entry.keys));
            // A shortcut fires only in the window that holds the action, which is why attach adds
            // every action to each window.
            action->setShortcutContext(Qt::WindowShortcut);
            // The client's commands stay what they are in every desktop: no icons, no roles.
            action->setMenuRole(QAction::NoRole);
            connect(action, &QAction::triggered, this, [this, command] { perform(command); });
            menu->addAction(action);
            m_actions.insert(command, action);
        }
        m_menus.append(menu);
    }

    const auto again = [this] { refresh(); };
    connect(m_sources.session, &Session::phaseChanged, this, again);
    connect(m_sources.prefs, &Prefs::copyChanged, this, again);
    connect(m_sources.router, &Router::currentChanged, this, again);
    connect(m_sources.router, &Router::selectionChanged, this, again);
    connect(m_sources.router, &Router::sidebarVisibleChanged, this, again);
    connect(m_sources.updates, &Updates::canCheckChanged, this, again);
    // The focus feeds textHasKeyboard, so every move of the focus rebuilds the sections.
    connect(qApp, &QApplication::focusChanged, this, again);
    // The build above set titles only; this pass also sets enabled states and direction.
    refresh();
}

MenuCommands::~MenuCommands()
{
    qDeleteAll(m_menus);
}

MenuInputs MenuCommands::inputs(const Session *session, const Router *router, const Updates *updates)
{
    MenuInputs in;
    in.ready = session->phase() == Session::Phase::ready;
    in.current = router->current();
    in.spaceSelected = router->selection() && router->selection()->isSpace();
    in.canCheck = updates->canCheck();
    in.sidebarVisible = router->sidebarVisible();
    in.textHasKeyboard = textHasKeyboard();
    return in;
}

MenuInputs MenuCommands::inputs() const
{
    return inputs(m_sources.session, m_sources.router, m_sources.updates);
}

void MenuCommands::attach(QWidget *window)
{
    if (!window)
        return;
    // These are the same QAction objects as in the menus, so a change made by refresh shows in
    // every window.
    window->addActions(m_actions.values());
    m_windows.append(window);
}

void MenuCommands::populate(QMenuBar *bar) const
{
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
}

void MenuCommands::refresh()
{
    const MenuInputs now = inputs();
    const QList<MenuSection> sections = buildMenus(now, m_sources.prefs->copy());
    // Menus pair with sections by index and actions with entries by command, so a rebuild must
    // keep the sections and commands of the first build.
    for (int i = 0; i < sections.size() && i < m_menus.size(); ++i) {
        m_menus[i]->setTitle(sections[i].title);
        // Set on every pass, so switching to or from Arabic mirrors the menus.
        m_menus[i]->setLayoutDirection(m_sources.prefs->isArabic() ? Qt::RightToLeft : Qt::LeftToRight);
        for (const MenuEntry &entry : sections[i].entries) {
            if (entry.isDivider())
                continue;
            QAction *action = m_actions.value(*entry.command);
            action->setText(entry.title);
            action->setEnabled(entry.enabled);
        }
    }
}

void MenuCommands::perform(MenuCommand command)
{
    Router *router = m_sources.router;
    const auto send = [this](SpaceCommand spaceCommand) {
        if (m_sources.spaceCommands)
            m_sources.spaceCommands->send(spaceCommand);
    };
    // Page commands go straight to their hub page's destination and never reach the switch, which
    // is why their cases below only return.
    if (const auto kind = pageOf(command)) {
        router->go(hubPage(*kind)->destination);
        return;
    }
    switch (command) {
    case MenuCommand::checkForUpdates:
        m_sources.updates->checkNow();
        return;
    case MenuCommand::settings:
        if (m_hooks.openSettings)
            m_hooks.openSettings();
        return;
    case MenuCommand::quit:
        if (m_hooks.quit)
            m_hooks.quit();
        return;
    case MenuCommand::newSpace:
        // Replaces whatever sheet is open, the palette included.
        router->setModal(Modal::newSpace());
        return;
    case MenuCommand::newIdea:
        send(SpaceCommand::newIdea);
        return;
    case MenuCommand::toggleSidebar:
        // The main window animates the change itself, with the spring or, while motion is
        // reduced, the short ease-out.
        router->setSidebarVisible(!router->sidebarVisible());
        return;
    case MenuCommand::commandPalette:
        router->setModal(paletteToggled(router->modal()));
        return;
    case MenuCommand::today:
    case MenuCommand::inbox:
    case MenuCommand::myActions:
    case MenuCommand::search:
        return; // above
    case MenuCommand::previousIdea:
        // While a line or text editor of the active window has the focus, previous and next move
        // its caret to the start or end, and the space is not told.
        if (!moveCaretInFocusedText(false))
            send(SpaceCommand::previousIdea);
        return;
    case MenuCommand::nextIdea:
        if (!moveCaretInFocusedText(true))
            send(SpaceCommand::nextIdea);
        return;
    case MenuCommand::moveUp:
        send(SpaceCommand::moveUp);
        return;
    case MenuCommand::moveDown:
        send(SpaceCommand::moveDown);
        return;
    }
}

bool MenuCommands::textHasKeyboard()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // A widget counts when it is one of the text or spin editors, or when it accepts input
    // methods, which also covers custom editors.
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus)
        || focus->testAttribute(Qt::WA_InputMethodEnabled);
}

bool MenuCommands::moveCaretInFocusedText(bool toEnd)
{
    // Read from the active window; with none, the command goes on to the space.
    QWidget *window = QApplication::activeWindow();
    QWidget *focus = window ? window->focusWidget() : nullptr;
    if (!focus)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        // false: the caret moves alone, without extending a selection.
        toEnd ? line->end(false) : line->home(false);
        return true;
    }
    if (auto *text = qobject_cast<QTextEdit *>(focus)) {
        text->moveCursor(toEnd ? QTextCursor::End : QTextCursor::Start);
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        plain->moveCursor(toEnd ? QTextCursor::End : QTextCursor::Start);
        return true;
    }
    // Spin boxes and other input-method widgets land here: they count in textHasKeyboard but their
    // caret is not moved, so the space gets the command.
    return false;
}

} // namespace tarnu
