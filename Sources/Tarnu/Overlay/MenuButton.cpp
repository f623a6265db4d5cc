#include "Tarnu/Overlay/MenuButton.h"

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Overlay/EventHub.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Overlay/Tooltip.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

namespace tarnu {

namespace {

// The context menu of one widget; a child of it, so it ends with it.
class ContextCatcher final : public QObject {
public:
    ContextCatcher(QWidget *widget, MenuSource items)
        : QObject(widget)
        , m_widget(widget)
        , m_items(std::move(items))
    {
    }

    void set(MenuSource items) { m_items = std::move(items); }

    void open(const QPointF &globalPos, QWidget *window) const
    {
        if (!m_items)
            return;
        // Readers call the menu by the name of what it was opened on (the row).
        QString name;
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_widget))
            name = iface->text(QAccessible::Name);
        MenuController::shared()->showAt(m_items(), globalPos, window, name);
    }

private:
    QWidget *m_widget;
    MenuSource m_items;
};

ContextCatcher *catcherOf(QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (auto *c = dynamic_cast<ContextCatcher *>(child))
            return c;
    }
    return nullptr;
}

// The innermost widget from `w` up to its window that has a context menu.
ContextCatcher *catcherFor(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (ContextCatcher *c = catcherOf(w))
            return c;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// The release of a press that opened a menu is not delivered either.
Qt::MouseButton g_swallowRelease = Qt::NoButton;

} // namespace

void tarnuContextMenu(QWidget *widget, MenuSource items)
{
    if (!widget)
        return;
    EventHub::install();
    ContextCatcher *existing = catcherOf(widget);
    if (!items) {
        delete existing;
        return;
    }
    if (existing)
        existing->set(std::move(items));
    else
        new ContextCatcher(widget, std::move(items));
}

bool ContextMenus::filter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        const bool right = me->button() == Qt::RightButton;
        const bool ctrlClick = me->button() == Qt::LeftButton && (me->modifiers() & Qt::ControlModifier);
        if (!right && !ctrlClick)
            return false;
        ContextCatcher *catcher = catcherFor(widget);
        if (!catcher)
            return false;
        catcher->open(me->globalPosition(), widget->window());
        g_swallowRelease = me->button();
        me->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (g_swallowRelease == Qt::NoButton || me->button() != g_swallowRelease)
            return false;
        g_swallowRelease = Qt::NoButton;
        // A release over the new menu's card belongs to it (released on a row it chooses).
        if (widget->inherits("tarnu::MenuMouse"))
            return false;
        me->accept();
        return true;
    }
    case QEvent::ContextMenu: {
        auto *ce = static_cast<QContextMenuEvent *>(event);
        ContextCatcher *catcher = catcherFor(widget);
        if (!catcher)
            return false;
        // A mouse's context menu was opened by its press already; the keyboard's opens here.
        if (ce->reason() == QContextMenuEvent::Keyboard)
            catcher->open(ce->globalPos(), widget->window());
        ce->accept();
        return true;
    }
    default:
        return false;
    }
}

// ---- MenuButton ----------------------------------------------------------------------------

MenuButton *MenuButton::attach(QAbstractButton *button, MenuSource items, Options options)
{
    return new MenuButton(button, std::move(items), std::move(options));
}

MenuButton::MenuButton(QAbstractButton *button, MenuSource items, Options options)
    : QObject(button)
    , m_button(button)
    , m_items(std::move(items))
    , m_options(std::move(options))
{
    connect(button, &QAbstractButton::clicked, this, &MenuButton::open);
    tip(button, m_options.help, m_options.shortcut);
    Accessible::setOpensMenu(button);
}

void MenuButton::open()
{
    if (m_button && m_items)
        MenuController::shared()->show(m_items(), QPointer<QWidget>(m_button.data()), m_options.minWidth);
}

} // namespace tarnu
