#include "Tarnu/Overlay/Toasts.h"

#include "Tarnu/Overlay/OverlayClock.h"

namespace tarnu {

Toasts *Toasts::shared()
{
    static Toasts *toasts = new Toasts();
    return toasts;
}

Toasts::Toasts(QObject *parent)
    : QObject(parent)
{
}

void Toasts::show(const QString &message, std::optional<Action> action, std::function<void()> onExpire)
{
    finish(true);

    Item item;
    item.id = QUuid::createUuid();
    item.message = message;
    if (action)
        item.actionLabel = action->label;

    // An expiry handler of the toast that just ended may itself have shown a toast; this one
    // replaces it, and its timer must not end this one.
    OverlayClock::shared()->cancel(m_timer);

    m_current = item;
    m_action = action ? action->run : std::function<void()>();
    m_expire = std::move(onExpire);
    const QUuid id = item.id;
    m_timer = OverlayClock::shared()->after(kLifetime, this, [this, id] {
        // A timer of a toast that has since been replaced never ends the newer one.
        if (m_current && m_current->id == id)
            finish(true);
    });
    Q_EMIT currentChanged();
}

void Toasts::runAction()
{
    std::function<void()> action = std::move(m_action);
    m_action = nullptr;
    m_expire = nullptr;
    finish(false);
    if (action)
        action();
}

void Toasts::finish(bool expired)
{
    OverlayClock::shared()->cancel(m_timer);
    // Cleared before the handler runs: an expiry handler that shows a toast would otherwise
    // end that toast as expired again, and again.
    std::function<void()> expire = std::move(m_expire);
    m_expire = nullptr;
    m_action = nullptr;
    m_current.reset();
    Q_EMIT currentChanged();
    if (expired && expire)
        expire();
}

} // namespace tarnu
