#include "Tarnu/Kit/KeyboardFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace tarnu::KeyboardFocus {

namespace {

// Sees the application's focus-in events only to note the last one's widget and reason.
class Tracker final : public QObject {
public:
    QPointer<QWidget> widget;
    Qt::FocusReason reason = Qt::NoFocusReason;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (!watched->isWidgetType())
            return false;
        // A click on the widget that has the keyboard turns its ring off too.
        if (e->type() == QEvent::MouseButtonPress) {
            if (widget && (widget == watched || widget->isAncestorOf(static_cast<QWidget *>(watched))))
                reason = Qt::MouseFocusReason;
            return false;
        }
        if (e->type() != QEvent::FocusIn)
            return false;
        const Qt::FocusReason now = static_cast<QFocusEvent *>(e)->reason();
        // A window or popup that gives the keyboard back gives it back as it came, ring and all.
        const bool back = now == Qt::ActiveWindowFocusReason || now == Qt::PopupFocusReason;
        if (back && widget == watched)
            return false;
        widget = static_cast<QWidget *>(watched);
        reason = now;
        return false;
    }
};

Tracker *tracker()
{
    static Tracker *const t = [] {
        auto *made = new Tracker;
        made->setParent(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    return t;
}

} // namespace

void install()
{
    tracker();
}

bool shows(const QWidget *w)
{
    if (!w || !w->hasFocus())
        return false;
    const Tracker *t = tracker();
    if (t->widget != w)
        return false;
    switch (t->reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace tarnu::KeyboardFocus
