/*
 * Watches mouse presses through one filter installed on the whole application. It is made on the
 * first onPress and keeps a list of scopes, each with a callback. At each press on a widget it
 * drops watches whose scope is gone, then runs every callback whose scope is that widget or an
 * ancestor of it. It never consumes the press.
 */
#include "Tarnu/Kit/PressWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tarnu::Kit {

namespace {

struct Watch {
    // A QPointer turns null when its widget is deleted, which is how a watch ends.
    QPointer<QWidget> scope;
    std::function<void()> seen;
};

class PressFilter final : public QObject {
public:
    std::vector<Watch> watches;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // Pruning happens only here, so a dead watch stays in the list until the next press.
        std::erase_if(watches, [](const Watch &watch) { return !watch.scope; });
        // Copied first: a handler may add or end watches.
        const std::vector<Watch> now = watches;
        for (const Watch &watch : now) {
            // Scope is checked again because an earlier handler in this loop may have deleted it.
            if (watch.scope && (w == watch.scope || watch.scope->isAncestorOf(w)))
                watch.seen();
        }
        return false;
    }
};

} // namespace

void onPress(QWidget *scope, std::function<void()> seen)
{
    // Initialised once, on the first call, so an application object must already exist by then.
    static PressFilter *const filter = [] {
        auto *f = new PressFilter();
        QCoreApplication::instance()->installEventFilter(f);
        return f;
    }();
    // A null scope or an empty callback adds nothing.
    if (scope && seen)
        filter->watches.push_back({scope, std::move(seen)});
}

} // namespace tarnu::Kit
