// Who gets a key press, in a fixed order: an open menu, then the modal host, then the palette,
// then the windows' own handlers. Each is offered presses of its own top-level window only,
// once per press, and before any menu-command shortcut of that window fires.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace tarnu {

class KeyRouter final : public QObject {
    Q_OBJECT

public:
    // The order in which handlers are asked. The open menu comes before all of them and is not
    // a level: while a menu is open (fading out included) none of these is asked.
    enum class Level { Modal, Palette, Window };

    // Answers true when it has handled the key: nothing after it sees the press, neither a later
    // handler, nor the focused widget, nor a shortcut. The event is always a KeyPress.
    using Handler = std::function<bool(QKeyEvent *)>;

    static KeyRouter *shared();

    // Offers the presses of `owner`'s top-level window to `handler` while `owner` is visible,
    // until remove() or until `owner` is destroyed. Within a level the newest handler is asked
    // first. Answers a handle for remove().
    quint64 add(QWidget *owner, Level level, Handler handler);
    void remove(quint64 handle);
    int count() const { return int(m_entries.size()); }

    // Offers one press typed into `window` to the open menu and the handlers, in order; true
    // when one of them took it. The application event filter calls this once per press.
    bool route(QKeyEvent *event, QWidget *window);

private:
    explicit KeyRouter(QObject *parent = nullptr);

    struct Entry {
        quint64 handle;
        QPointer<QWidget> owner;
        Level level;
        Handler handler;
    };
    std::vector<Entry> m_entries;
    quint64 m_next = 1;
};

} // namespace tarnu
