#include "Tarnu/Kit/TabStops.h"

#include "Tarnu/Kit/KeyboardFocus.h"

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

} // namespace tarnu::TabStops
