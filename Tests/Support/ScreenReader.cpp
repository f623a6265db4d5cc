#include "Support/ScreenReader.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tarnu::test::ScreenReader {

namespace {

qint64 g_read = 0;
QSet<QAccessible::Id> g_later;
bool g_flushQueued = false;

// What a reader asks of one node. The answers are thrown away: the asking is what counts.
void readNode(QAccessibleInterface *iface)
{
    if (!iface || !iface->isValid())
        return;
    (void)iface->role();
    (void)iface->text(QAccessible::Name);
    (void)iface->text(QAccessible::Description);
    (void)iface->text(QAccessible::Value);
    (void)iface->state();
    (void)iface->rect();
    if (QAccessibleActionInterface *actions = iface->actionInterface())
        (void)actions->actionNames();
    if (QAccessibleTextInterface *text = iface->textInterface()) {
        const int length = text->characterCount();
        (void)text->cursorPosition();
        (void)text->text(0, std::min(length, 200));
    }
    if (QAccessibleValueInterface *value = iface->valueInterface())
        (void)value->currentValue();
}

void read(QAccessibleInterface *iface, bool upToTheWindow)
{
    if (!iface || !iface->isValid())
        return;
    readNode(iface);
    const int children = std::min(iface->childCount(), 200);
    for (int i = 0; i < children; ++i)
        readNode(iface->child(i));
    // Where the node stands: its parent and its place there, and for the keyboard's node every
    // step up to the window, as a reader says where the user now is.
    QAccessibleInterface *node = iface;
    for (int depth = 0; depth < 80; ++depth) {
        QAccessibleInterface *parent = node->parent();
        if (!parent || !parent->isValid())
            break;
        (void)parent->indexOfChild(node);
        readNode(parent);
        if (!upToTheWindow)
            break;
        node = parent;
    }
}

void flush()
{
    g_flushQueued = false;
    const QSet<QAccessible::Id> ids = std::exchange(g_later, {});
    for (const QAccessible::Id id : ids) {
        // Gone from Qt's cache when its object went; an interface still there must still read.
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id))
            read(iface, false);
    }
}

void notice(QAccessibleEvent *event)
{
    ++g_read;
    // A view being destroyed names itself half torn down; readers drop what they held of it.
    if (event->type() == QAccessible::ObjectDestroyed)
        return;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface)
        return;
    read(iface, event->type() == QAccessible::Focus);
    if (const QAccessible::Id id = QAccessible::uniqueId(iface))
        g_later.insert(id);
    if (!g_flushQueued && QCoreApplication::instance()) {
        g_flushQueued = true;
        QTimer::singleShot(0, QCoreApplication::instance(), &flush);
    }
}

} // namespace

void start()
{
    static const bool started = [] {
        QAccessible::installUpdateHandler(&notice);
        QAccessible::setActive(true);
        return true;
    }();
    Q_UNUSED(started);
}

qint64 noticesRead()
{
    return g_read;
}

} // namespace tarnu::test::ScreenReader
