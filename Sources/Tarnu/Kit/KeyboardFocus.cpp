#include "Tarnu/Kit/KeyboardFocus.h"

#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Motion/Tween.h"
#include "TarnuCore/Tokens.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tarnu::KeyboardFocus {

namespace {

constexpr char kRegionMark[] = "tarnuRevealRegion";
const QString kGlideName = QStringLiteral("tarnuRevealGlide");

// What to keep in view for the keyboard at `w`: the marked region around it when the area has
// room for it, else `w`.
QWidget *revealTarget(QWidget *w, const QWidget *viewport)
{
    for (QWidget *p = w->parentWidget(); p && p != viewport; p = p->parentWidget()) {
        if (!p->property(kRegionMark).toBool())
            continue;
        if (p->height() + 2 * kRevealMargin <= viewport->height())
            return p;
        break;
    }
    return w;
}

// The value of `area`'s vertical bar that shows `w` (or its region) with the margin around it,
// moving as little as it can; the top wins when it cannot all show.
int wantedValue(QAbstractScrollArea *area, QWidget *w)
{
    QWidget *viewport = area->viewport();
    QScrollBar *bar = area->verticalScrollBar();
    QWidget *target = revealTarget(w, viewport);
    const QRect r = QRect(target->mapTo(viewport, QPoint(0, 0)), target->size())
                        .adjusted(0, -kRevealMargin, 0, kRevealMargin);
    const int view = viewport->height();
    int delta = 0;
    if (r.top() < 0 || r.height() > view)
        delta = r.top();
    else if (r.bottom() + 1 > view)
        delta = r.bottom() + 1 - view;
    return std::clamp(bar->value() + delta, bar->minimum(), bar->maximum());
}

// Whether `w` shows at least in part in every scroll area around it.
bool inSight(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p);
        if (!area || !area->viewport()->isAncestorOf(w))
            continue;
        const QRect r(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        if (!r.intersects(area->viewport()->rect()))
            return false;
    }
    return true;
}

// A vertical bar gliding to where the keyboard's widget shows. The goal is worked out afresh at
// every frame, so a list that lays itself out while the bar moves (cards made as they come near)
// is followed; a bar moved by someone else meanwhile ends the glide where it is.
class Glide final : public QObject {
public:
    explicit Glide(QAbstractScrollArea *area)
        : QObject(area)
        , m_area(area)
    {
        setObjectName(kGlideName);
        m_progress.setOnStep([this] { apply(); });
    }

    void start(QWidget *w)
    {
        m_widget = w;
        QScrollBar *bar = m_area->verticalScrollBar();
        const int goal = wantedValue(m_area, w);
        if (goal == bar->value() && !m_progress.running())
            return;
        if (Motion::reduceMotion()) {
            m_progress.stop();
            bar->setValue(goal);
            return;
        }
        m_from = bar->value();
        m_last = m_from;
        m_progress.start(0, 1, Tokens::Duration::fast, Ease::Out, Reduce::StillWhenReduced);
    }

private:
    void apply()
    {
        QScrollBar *bar = m_area->verticalScrollBar();
        if (!m_widget || !m_widget->isVisible()) {
            m_progress.stop();
            return;
        }
        // Moved by someone else meanwhile (the user scrolling away): the glide gives way.
        if (bar->value() != m_last) {
            m_progress.stop();
            return;
        }
        const int goal = wantedValue(m_area, m_widget);
        const double t = std::clamp(m_progress.value(), 0.0, 1.0);
        bar->setValue(int(std::lround(m_from + (goal - m_from) * t)));
        m_last = bar->value();
    }

    QAbstractScrollArea *m_area;
    QPointer<QWidget> m_widget;
    Tween m_progress;
    int m_from = 0;
    int m_last = 0;
};

// Sees the application's focus-in events only to note the last one's widget and reason.
class Tracker final : public QObject {
public:
    QPointer<QWidget> widget;
    Qt::FocusReason reason = Qt::NoFocusReason;

    // Shows the keyboard's widget once the layouts that its arrival set off have run: a field
    // just opened has no place of its own until then.
    void revealSoon(QWidget *w, int turns = 3)
    {
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, this, [this, guard, turns] {
            if (!guard)
                return;
            if (turns > 1) {
                revealSoon(guard, turns - 1);
                return;
            }
            if (guard->hasFocus())
                reveal(guard);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (!watched->isWidgetType())
            return false;
        // The widget with the keyboard, or the region kept in view with it, grew while the user
        // looks at it (typing a long comment): it stays seen. One scrolled away is left alone.
        if (e->type() == QEvent::Resize) {
            const auto *resize = static_cast<QResizeEvent *>(e);
            if (widget && widget->hasFocus() && resize->size().height() > resize->oldSize().height()
                && (widget == watched
                    || (watched->property(kRegionMark).toBool()
                        && static_cast<QWidget *>(watched)->isAncestorOf(widget)))
                && inSight(widget))
                revealSoon(widget, 3);
            return false;
        }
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
        // A click lands where the user looks; everything else may land out of sight.
        if (!back && now != Qt::MouseFocusReason)
            revealSoon(widget);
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

void reveal(QWidget *w)
{
    if (!w || !w->isVisible())
        return;
    // Inner areas first, so an outer one then shows the place the inner one moves to.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p);
        if (!area || !area->viewport()->isAncestorOf(w))
            continue;
        // Found by name: a class without its own meta-object cannot be told apart by type.
        auto *glide
            = static_cast<Glide *>(area->findChild<QObject *>(kGlideName, Qt::FindDirectChildrenOnly));
        if (!glide)
            glide = new Glide(area);
        glide->start(w);
    }
}

void setRevealRegion(QWidget *region, bool on)
{
    region->setProperty(kRegionMark, on);
}

} // namespace tarnu::KeyboardFocus
