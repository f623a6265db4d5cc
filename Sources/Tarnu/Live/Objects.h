// The long-lived objects a screen or sheet works with, handed down from the main window through
// its destination and sheet factories, so that no screen reaches for a shared instance itself.
#pragma once

#include <QtGlobal>

#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Overlay/MenuController.h"

namespace tarnu {

class Backend;
class Clock;
class Hub;
class Prefs;
class Router;
class Session;
class SpaceCommands;
class Toasts;

// A service its holder cannot be without: made only from an object, never null, so there is
// nothing to test before using it (a test of it does not compile).
template<class T> class Required {
public:
    Required(T &object)
        : m_object(&object)
    {
    }
    Required(std::nullptr_t) = delete;

    T *get() const { return m_object; }
    T &operator*() const { return *m_object; }
    T *operator->() const { return m_object; }
    operator T *() const { return m_object; }
    explicit operator bool() const = delete;

private:
    T *m_object;
};

// A service its holder cannot be without and keeps alive while it uses it (timers started on a
// clock): made from an object that is there, never null.
template<class T> class RequiredShared {
public:
    template<class U>
    requires std::convertible_to<U *, T *> RequiredShared(std::shared_ptr<U> object)
        : m_object(std::move(object))
    {
        Q_ASSERT(m_object);
    }
    RequiredShared(std::nullptr_t) = delete;

    T *get() const { return m_object.get(); }
    T &operator*() const { return *m_object; }
    T *operator->() const { return m_object.get(); }
    operator const std::shared_ptr<T> &() const { return m_object; }
    explicit operator bool() const = delete;

private:
    std::shared_ptr<T> m_object;
};

// A service its holder works without: null says it is not there, and the holder asks.
template<class T> class Optional {
public:
    Optional() = default;
    Optional(T *object)
        : m_object(object)
    {
    }

    T *get() const { return m_object; }
    T *operator->() const { return m_object; }
    operator T *() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};

// Built once where the application starts (and by the suites' own builder); every screen and
// sheet takes the same objects from there on.
struct Objects {
    Required<Session> session;
    Required<Router> router;
    Required<Prefs> prefs;
    Required<Hub> hub;
    Required<Toasts> toasts;
    // Time for motion, the overlays' delays, debounces and the session's waits.
    RequiredShared<Clock> clock;
    // The backend slot: live queries subscribe and writes go through its client (see
    // Shared/Write.h); none is a backend with no connection.
    Optional<Backend> backend;
    // The commands for the open space: the menus, the palette and the window's keys send them,
    // the space screen on show carries them out.
    Required<SpaceCommands> spaceCommands;
    // The palette screens follow, the one menu on screen and the window's state (the buttons'
    // side, full screen): the application's one instance each, or a suite's own.
    Required<Theme> theme;
    Required<MenuController> menus;
    Required<WindowState> windowState;
};

} // namespace tarnu
