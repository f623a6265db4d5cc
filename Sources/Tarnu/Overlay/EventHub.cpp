#include "Tarnu/Overlay/EventHub.h"

#include "Tarnu/Overlay/KeyRouter.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Overlay/MenuController.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tarnu::EventHub {

namespace {

bool isModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

class Filter final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keyEvent(watched, static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            if (MenuController::filterPointer(watched, event))
                return true;
            return ContextMenus::filter(watched, event);
        default:
            return false;
        }
    }

private:
    // One press reaches this filter several times: as ShortcutOverride and as KeyPress, and
    // each again for every parent an ignored event propagates to. The router is asked once, at
    // the first of them, so that shortcuts of the window do not fire before a handler took it.
    struct Seen {
        const QEvent *event = nullptr;
        QPointer<QWidget> receiver;
        bool taken = false;
    };

    static bool isPropagation(const Seen &seen, const QEvent *event, QWidget *receiver)
    {
        return seen.event == event && seen.receiver && receiver->isAncestorOf(seen.receiver);
    }

    bool keyEvent(QObject *watched, QKeyEvent *e)
    {
        // Key events reach the window object first and the focus widget next; decide once, at
        // the widget.
        auto *receiver = qobject_cast<QWidget *>(watched);
        if (!receiver)
            return false;

        if (e->type() == QEvent::KeyRelease) {
            m_pending = {};
            return false;
        }
        if (isModifierOnly(e->key()))
            return false;

        const bool override = e->type() == QEvent::ShortcutOverride;
        Seen &seen = override ? m_override : m_press;
        if (isPropagation(seen, e, receiver)) {
            seen.receiver = receiver;
            return take(e, seen.taken);
        }

        // Taken before the handlers run: one of them may replace the screen that holds the
        // keyboard, and `receiver` is then gone by the time the answer comes back. A press whose
        // receiver a handler took away is used up, whatever the handler answered: Qt would
        // otherwise go on to deliver it to the widget that is gone.
        const QPointer<QWidget> guard(receiver);
        bool taken = false;
        if (override) {
            m_press = {};
            taken = ask(e, receiver) || !guard;
            m_pending = {true, e->key(), e->modifiers(), taken};
        } else {
            m_override = {};
            if (m_pending.valid && m_pending.key == e->key() && m_pending.modifiers == e->modifiers())
                taken = m_pending.taken;
            else
                taken = ask(e, receiver) || !guard;
            m_pending = {};
        }
        seen = {e, guard, taken};
        return take(e, taken);
    }

    static bool ask(QKeyEvent *e, QWidget *receiver)
    {
        // Handlers always see a KeyPress, whichever event asked.
        QKeyEvent press(QEvent::KeyPress, e->key(), e->modifiers(), e->nativeScanCode(),
            e->nativeVirtualKey(), e->nativeModifiers(), e->text(), e->isAutoRepeat(), quint16(e->count()));
        return KeyRouter::shared()->route(&press, receiver->window());
    }

    static bool take(QKeyEvent *e, bool taken)
    {
        if (!taken)
            return false;
        // An accepted ShortcutOverride keeps the window's shortcuts from firing; the KeyPress
        // that follows is then swallowed here. Accepting also stops the press propagating.
        e->accept();
        return true;
    }

    struct Pending {
        bool valid = false;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool taken = false;
    };

    Seen m_override;
    Seen m_press;
    Pending m_pending;
};

} // namespace

void install()
{
    static Filter *filter = [] {
        auto *f = new Filter();
        QCoreApplication::instance()->installEventFilter(f);
        return f;
    }();
    Q_UNUSED(filter);
}

} // namespace tarnu::EventHub
