#include "Tarnu/Kit/TabStops.h"

#include "Tarnu/Kit/KeyboardFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tarnu::TabStops {

bool isStop(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() && !w->focusProxy()
        && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QList<QWidget *> inReadingOrder(QWidget *root)
{
    struct Stop {
        QWidget *widget;
        QRect rect;
    };
    std::vector<Stop> stops;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (isStop(w))
            stops.push_back({w, QRect(w->mapTo(root, QPoint(0, 0)), w->size())});
    }
    // Where the widgets stand, not the order they were made in: a row added later reads in its
    // place.
    std::stable_sort(
        stops.begin(), stops.end(), [](const Stop &a, const Stop &b) { return a.rect.top() < b.rect.top(); });
    const bool rtl = root->isRightToLeft();
    for (size_t first = 0; first < stops.size();) {
        size_t end = first + 1;
        while (end < stops.size() && stops[end].rect.top() <= stops[first].rect.center().y())
            ++end;
        std::stable_sort(stops.begin() + qsizetype(first), stops.begin() + qsizetype(end),
            [rtl](const Stop &a, const Stop &b) {
                return rtl ? a.rect.right() > b.rect.right() : a.rect.left() < b.rect.left();
            });
        first = end;
    }
    QList<QWidget *> out;
    out.reserve(qsizetype(stops.size()));
    for (const Stop &s : stops)
        out << s.widget;
    return out;
}

QList<QWidget *> inChainOrder(QWidget *root)
{
    QList<QWidget *> out;
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && isStop(w))
            out << w;
    }
    return out;
}

QWidget *beyond(QWidget *root, bool next)
{
    const auto step = [next](QWidget *w) { return next ? w->nextInFocusChain() : w->previousInFocusChain(); };
    for (QWidget *w = step(root); w && w != root; w = step(w)) {
        if (!root->isAncestorOf(w) && w->window() == root->window() && isStop(w))
            return w;
    }
    return nullptr;
}

void give(QWidget *to, bool ring)
{
    if (!to)
        return;
    KeyboardFocus::install();
    // Already there, perhaps passed on by Qt with a ring of its own: taken again as it should be.
    if (to->window()->focusWidget() == to && KeyboardFocus::shows(to) != ring)
        to->clearFocus();
    to->setFocus(ring ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

bool ringOn(const QWidget *w)
{
    KeyboardFocus::install();
    return KeyboardFocus::shows(w);
}

bool rove(const QList<QWidget *> &rows, QWidget *current, Qt::FocusPolicy stop, Qt::FocusPolicy others)
{
    for (QWidget *row : rows) {
        const Qt::FocusPolicy wanted = row == current ? stop : others;
        if (row->focusPolicy() != wanted)
            row->setFocusPolicy(wanted);
    }
    QWidget *focus = current ? current->window()->focusWidget() : nullptr;
    if (!current || !focus || focus == current || !rows.contains(focus))
        return false;
    give(current, ringOn(focus));
    return true;
}

namespace {

QWidget *deepestProxy(QWidget *w)
{
    QWidget *proxy = w->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy;
}

} // namespace

void orderChain(QWidget *root)
{
    orderChain(root, inReadingOrder(root));
}

void orderChain(QWidget *root, const QList<QWidget *> &stops)
{
    if (stops.isEmpty())
        return;
    QWidget *before = nullptr;
    for (QWidget *w = root->previousInFocusChain(); w && w != root; w = w->previousInFocusChain()) {
        if (!root->isAncestorOf(w) && w->window() == root->window() && (w->focusPolicy() & Qt::TabFocus)) {
            before = w;
            break;
        }
    }
    for (QWidget *stop : stops) {
        if (before)
            QWidget::setTabOrder(before, stop);
        before = stop;
    }
    // A compound control (a field whose editor takes the keyboard for it) stays where it stood in
    // the chain when its editor moves, and Qt still stops there on the way round, handing the
    // keyboard to the editor out of turn: Tab from a page's last row went back to its field. Qt
    // puts a compound widget right in front of its own children whenever its focus proxy is set,
    // so setting it again brings it back beside its editor.
    for (QWidget *stop : stops) {
        if (!root->isAncestorOf(stop))
            continue;
        for (QWidget *holder = stop->parentWidget(); holder != root; holder = holder->parentWidget()) {
            QWidget *proxy = holder->focusProxy();
            if (proxy && holder->isAncestorOf(proxy) && deepestProxy(holder) == stop)
                holder->setFocusProxy(proxy);
        }
    }
}

namespace {

// Orders the chain of every kept scope of a window just before a Tab press there moves the
// keyboard: the order then follows where the stops stand at that moment, and nothing is done
// while no one presses Tab.
class ChainKeeper final : public QObject {
public:
    struct Scope {
        QPointer<QWidget> root;
        std::function<QList<QWidget *>()> stops; // reading order when empty
    };
    QList<Scope> scopes;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QWidget *window = static_cast<QWidget *>(watched)->window();
        scopes.removeIf([](const Scope &scope) { return scope.root.isNull(); });
        // In the order they were kept: a column before the page made in it later.
        for (const Scope &scope : std::as_const(scopes)) {
            if (scope.root->window() != window || !scope.root->isVisible())
                continue;
            if (scope.stops)
                orderChain(scope.root, scope.stops());
            else
                orderChain(scope.root);
        }
        return false;
    }
};

ChainKeeper *keeper()
{
    static ChainKeeper *const k = [] {
        auto *made = new ChainKeeper;
        made->setParent(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    return k;
}

} // namespace

void keepInOrder(QWidget *root, std::function<QList<QWidget *>()> stops)
{
    ChainKeeper *k = keeper();
    for (const ChainKeeper::Scope &scope : std::as_const(k->scopes)) {
        if (scope.root == root)
            return;
    }
    k->scopes << ChainKeeper::Scope {root, std::move(stops)};
}

void keepInReadingOrder(QWidget *root)
{
    keepInOrder(root, {});
}

} // namespace tarnu::TabStops
