// The accessibility tree as a screen reader walks it through Qt's QAccessible API: every node
// with its role, name, description, shortcut, states and actions, each child checked to know its
// parent and its place.
#pragma once

#include <QAccessible>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "Tarnu/Kit/Accessibility/Accessible.h"

namespace tarnu::test {

// One node as a reader gets it.
struct Node {
    QAccessibleInterface *iface = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QString shortcut;
    QStringList states;
    QStringList actions;
    int depth = 0;
};

inline QStringList stateNames(QAccessible::State s)
{
    QStringList out;
    const auto add = [&](bool on, const char *name) {
        if (on)
            out << QString::fromLatin1(name);
    };
    add(s.invisible, "invisible");
    add(s.disabled, "disabled");
    add(s.focusable, "focusable");
    add(s.focused, "focused");
    add(s.selectable, "selectable");
    add(s.selected, "selected");
    add(s.checkable, "checkable");
    add(s.checked, "checked");
    add(s.expandable, "expandable");
    add(s.expanded, "expanded");
    add(s.collapsed, "collapsed");
    add(s.hasPopup, "hasPopup");
    add(s.linked, "linked");
    return out;
}

inline void walk(QAccessibleInterface *iface, int depth, QList<Node> &out)
{
    if (!iface || !iface->isValid() || depth > 60)
        return;
    Node n;
    n.iface = iface;
    n.role = iface->role();
    n.name = iface->text(QAccessible::Name);
    n.description = iface->text(QAccessible::Description);
    n.shortcut = iface->text(QAccessible::Accelerator);
    n.states = stateNames(iface->state());
    if (auto *actions = iface->actionInterface())
        n.actions = actions->actionNames();
    n.depth = depth;
    out << n;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        // Every child knows its parent and its place, or readers lose their way back up.
        QVERIFY(child);
        QCOMPARE(child->parent(), iface);
        QCOMPARE(iface->indexOfChild(child), i);
        walk(child, depth + 1, out);
    }
}

inline QList<Node> tree(QWidget *window)
{
    QList<Node> out;
    walk(QAccessible::queryAccessibleInterface(window), 0, out);
    return out;
}

// The shown nodes with this role and name.
inline QList<Node> find(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
{
    QList<Node> out;
    for (const Node &n : nodes)
        if (n.role == role && n.name == name && !n.states.contains(QLatin1String("invisible")))
            out << n;
    return out;
}

// Collects what the client tells readers while it lives: each event with the name of its object.
struct Events {
    QList<QPair<QAccessible::Event, QString>> seen;

    Events()
    {
        Accessible::setWatcher([this](QAccessibleEvent *e) {
            QAccessibleInterface *iface = e->accessibleInterface();
            seen << qMakePair(e->type(), iface ? iface->text(QAccessible::Name) : QString());
        });
    }
    ~Events() { Accessible::setWatcher({}); }
    bool has(QAccessible::Event type, const QString &name) const
    {
        return seen.contains(qMakePair(type, name));
    }
};

} // namespace tarnu::test
