#include "Tarnu/Kit/Accessibility/Accessible.h"

#include "Tarnu/Base/Shortcuts.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/AvatarStack.h"
#include "Tarnu/Kit/ColumnScroll.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/Txt.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace tarnu::Accessible {

namespace {

std::function<void(QAccessibleEvent *)> &watcher()
{
    static std::function<void(QAccessibleEvent *)> w;
    return w;
}

Described *described(QObject *object)
{
    return object ? dynamic_cast<Described *>(object) : nullptr;
}

// The marks of views that are not Described, kept as properties of the view.
constexpr char kRoleMark[] = "tarnuAccessibleRole";
constexpr char kPopupMark[] = "tarnuAccessiblePopup";
constexpr char kDecorativeMark[] = "tarnuAccessibleDecorative";
constexpr char kShortcutMark[] = "tarnuAccessibleShortcut";
constexpr char kPlaceOrderMark[] = "tarnuAccessiblePlaceOrder";
constexpr char kOwnFactoryMark[] = "tarnuAccessibleOwnFactory";
constexpr char kWidgetRoleMark[] = "tarnuAccessibleWidgetRole";

std::optional<QAccessible::Role> roleMark(const QObject *object)
{
    const QVariant v = object ? object->property(kRoleMark) : QVariant();
    if (!v.isValid())
        return std::nullopt;
    return QAccessible::Role(v.toInt());
}

bool ownClass(const QMetaObject *meta)
{
    return qstrncmp(meta->className(), "tarnu::", 7) == 0;
}

// The client's own buttons (every class of the app lives in its namespace), as opposed to Qt's
// stock buttons, which keep Qt's interfaces.
bool ownButton(QObject *object)
{
    return qobject_cast<QAbstractButton *>(object) && ownClass(object->metaObject());
}

// A view of the client's own that Qt knows only as a widget: a box of other views, or a shape it
// paints (a dot, a rule), not one of Qt's controls with an interface of its own.
bool ownBox(QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    while (meta && ownClass(meta))
        meta = meta->superClass();
    return meta == &QWidget::staticMetaObject;
}

// A painted item. It has no object of its own; it reads its owner afresh on every question, so a
// menu row or palette row reports what is drawn now.
class ItemInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemInterface(QWidget *owner, int index)
        : m_owner(owner)
        , m_index(index)
    {
    }

    bool isValid() const override
    {
        auto *d = described(m_owner);
        return d && m_index < d->accessibleItemCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_owner ? QAccessible::queryAccessibleInterface(m_owner) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const Item i = item();
        switch (t) {
        case QAccessible::Name:
            return i.name;
        case QAccessible::Description:
            return i.description;
        case QAccessible::Accelerator:
            // As the key hint shows it on this platform ("⌘N" reads "Ctrl+N").
            return i.shortcut.isEmpty() ? QString() : Shortcuts::hint(i.shortcut);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!m_owner)
            return {};
        const QRect r = item().rect;
        return QRect(m_owner->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return item().role; }
    QAccessible::State state() const override
    {
        QAccessible::State s = item().state;
        if (!m_owner || !m_owner->isVisible())
            s.invisible = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override
    {
        return item().pressable ? QStringList {pressAction()} : QStringList {};
    }
    void doAction(const QString &name) override
    {
        if (name != pressAction() || !item().pressable)
            return;
        if (auto *d = described(m_owner))
            d->pressAccessibleItem(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    Item item() const
    {
        auto *d = described(m_owner);
        return d && m_index < d->accessibleItemCount() ? d->accessibleItem(m_index) : Item {};
    }

    QPointer<QWidget> m_owner;
    int m_index;
};

// The ids of one view's item interfaces. Items have no object for Qt's cache to follow, so they
// are dropped when the view goes or when it shows fewer items.
struct ItemIds {
    std::vector<QAccessible::Id> ids;

    void trim(size_t count)
    {
        while (ids.size() > count) {
            // At exit Qt's cache may have gone through its interfaces first.
            if (QAccessible::accessibleInterface(ids.back()))
                QAccessible::deleteAccessibleInterface(ids.back());
            ids.pop_back();
        }
    }
};

// A kit view (a Described, or one of the client's own buttons): its role and states, the action
// of a button, then its painted items. A button's action is its click, exactly as a pointer or
// Space gives it: the widgets act on `clicked`, which Qt's own toggle action never sends.
class ViewInterface final : public QAccessibleWidget {
public:
    explicit ViewInterface(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Button)
        , m_items(std::make_shared<ItemIds>())
    {
        QObject::connect(w, &QObject::destroyed, [items = m_items] { items->trim(0); });
    }

    QAccessible::Role role() const override
    {
        if (auto *d = source())
            return d->accessibleRole();
        if (const auto mark = roleMark(object()))
            return *mark;
        auto *b = button();
        return b && b->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Accelerator) {
            const QString glyphs = object()->property(kShortcutMark).toString();
            if (!glyphs.isEmpty())
                return Shortcuts::hint(glyphs);
        }
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty()) {
            if (auto *d = source())
                s = d->fallbackAccessibleName();
            if (s.isEmpty())
                if (auto *b = button())
                    s = b->text();
        }
        return spoken(s);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto *b = button()) {
            s.pressed = b->isDown();
            if (b->isCheckable()) {
                s.checkable = true;
                s.checked = b->isChecked();
            }
        }
        if (object()->property(kPopupMark).toBool())
            s.hasPopup = true;
        if (auto *d = source())
            d->addAccessibleState(s);
        return s;
    }

    int childCount() const override { return QAccessibleWidget::childCount() + itemCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        return item(index - widgets);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && !child->object()) {
            for (int i = 0; i < itemCount(); ++i)
                if (item(i) == child)
                    return QAccessibleWidget::childCount() + i;
            return -1;
        }
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        if (auto *d = source())
            for (int i = 0; i < itemCount(); ++i)
                if (d->accessibleItem(i).rect.contains(local))
                    return item(i);
        return QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (auto *b = button(); b && b->isEnabled())
            names.prepend(state().checkable ? toggleAction() : pressAction());
        return names;
    }
    void doAction(const QString &name) override
    {
        auto *b = button();
        if (b && b->isEnabled()
            && (name == pressAction() || name == toggleAction() || name == showMenuAction())) {
            reveal(b);
            b->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QAccessibleInterface *item(int index) const
    {
        if (index < 0 || index >= itemCount())
            return nullptr;
        auto &ids = m_items->ids;
        while (int(ids.size()) <= index)
            ids.push_back(
                QAccessible::registerAccessibleInterface(new ItemInterface(widget(), int(ids.size()))));
        return QAccessible::accessibleInterface(ids[size_t(index)]);
    }

private:
    Described *source() const { return described(object()); }
    QAbstractButton *button() const { return qobject_cast<QAbstractButton *>(object()); }
    int itemCount() const
    {
        auto *d = source();
        const int n = d ? d->accessibleItemCount() : 0;
        m_items->trim(size_t(n));
        return n;
    }

    std::shared_ptr<ItemIds> m_items;
};

// A view that only shows text: static text, or a heading where its owner marked it one.
class LabelInterface final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QAccessible::Role role() const override { return roleMark(object()).value_or(QAccessibleWidget::role()); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (auto *txt = qobject_cast<Txt *>(widget()))
                return spoken(txt->shownText());
            if (auto *hint = qobject_cast<KeyHint *>(widget()))
                return hint->shownText();
        }
        return spoken(QAccessibleWidget::text(t));
    }
};

// A box that only holds other views, or a group of avatars: while empty it has nothing to say,
// and readers skip it rather than stop on a blank filler. A list box gives its rows in the order
// they are drawn, top to bottom, whatever order they were made in.
class BoxInterface final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QAccessible::Role role() const override { return roleMark(object()).value_or(QAccessibleWidget::role()); }
    QString text(QAccessible::Text t) const override { return spoken(QAccessibleWidget::text(t)); }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A place the keys can reach stays, named or not.
        if (childCount() == 0 && text(QAccessible::Name).isEmpty() && widget()->focusPolicy() == Qt::NoFocus)
            s.invisible = true;
        return s;
    }
    int childCount() const override
    {
        return ordered() ? int(shown().size()) : QAccessibleWidget::childCount();
    }
    QAccessibleInterface *child(int index) const override
    {
        if (!ordered())
            return QAccessibleWidget::child(index);
        const QList<QWidget *> kids = shown();
        return index >= 0 && index < kids.size() ? QAccessible::queryAccessibleInterface(kids.at(index))
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!ordered())
            return QAccessibleWidget::indexOfChild(child);
        return child && child->object() ? int(shown().indexOf(child->object())) : -1;
    }

private:
    bool ordered() const
    {
        return role() == QAccessible::List || object()->property(kPlaceOrderMark).toBool();
    }
    QList<QWidget *> shown() const
    {
        QList<QWidget *> kids;
        for (QObject *o : widget()->children())
            if (o->isWidgetType() && !static_cast<QWidget *>(o)->isWindow())
                kids << static_cast<QWidget *>(o);
        std::stable_sort(kids.begin(), kids.end(),
            [](const QWidget *a, const QWidget *b) { return a->geometry().top() < b->geometry().top(); });
        return kids;
    }
};

// A view readers pass by: it decorates what sits beside it.
class DecorativeInterface final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (object->property(kOwnFactoryMark).toBool())
        return nullptr;
    if (object->property(kDecorativeMark).toBool())
        return new DecorativeInterface(
            w, qobject_cast<Avatar *>(object) ? QAccessible::Graphic : QAccessible::StaticText);
    if (described(object) || ownButton(object))
        return new ViewInterface(w);
    if (qobject_cast<Txt *>(object) || qobject_cast<KeyHint *>(object))
        return new LabelInterface(w, QAccessible::StaticText);
    if (qobject_cast<AvatarStack *>(object))
        return new BoxInterface(w, QAccessible::Grouping);
    if (const QVariant role = object->property(kWidgetRoleMark); role.isValid())
        return new QAccessibleWidget(w, QAccessible::Role(role.toInt()));
    if (qobject_cast<Avatar *>(object))
        return new QAccessibleWidget(w, QAccessible::Graphic);
    if (!w->isWindow() && (ownBox(object) || roleMark(object) || object->property(kPlaceOrderMark).toBool()))
        return new BoxInterface(w, QAccessible::Client);
    // A plain top-level widget is one of the client's windows (the main window draws its own
    // chrome on a bare QWidget), which readers expect as a frame, not a filler.
    if (w->isWindow() && object->metaObject() == &QWidget::staticMetaObject
        && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
        return new QAccessibleWidget(w, QAccessible::Window);
    return nullptr;
}

// Qt may ask for a view's interface while the view is still being built, before it is a
// Described, and then caches Qt's own; the first notice about the view puts ours in its place.
void ensureOurs(QWidget *view)
{
    if (!described(view) && !ownButton(view))
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    if (iface && !dynamic_cast<ViewInterface *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void send(QAccessibleEvent *event)
{
    if (watcher())
        watcher()(event);
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(event);
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// A mark changes the kind of interface a view needs. Qt may already have made one for the view
// as it was built (setting its name sends a notice, which makes one); that one goes.
void remark(QWidget *view)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    const bool decorative = view->property(kDecorativeMark).toBool();
    const bool label = qobject_cast<Txt *>(view) || qobject_cast<KeyHint *>(view);
    const bool box = (roleMark(view) || view->property(kPlaceOrderMark).toBool()) && !ownButton(view)
        && !described(view) && !label;
    const bool wanted = decorative ? dynamic_cast<DecorativeInterface *>(iface) != nullptr
        : box                      ? dynamic_cast<BoxInterface *>(iface) != nullptr
                                   : true;
    if (iface && !wanted)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void setRole(QWidget *view, QAccessible::Role role)
{
    view->setProperty(kRoleMark, int(role));
    remark(view);
}

void setWidgetRole(QWidget *view, QAccessible::Role role)
{
    view->setProperty(kWidgetRoleMark, int(role));
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
        iface && iface->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void setReadInPlaceOrder(QWidget *column)
{
    column->setProperty(kPlaceOrderMark, true);
    remark(column);
}

void leaveToOwnFactory(QWidget *view)
{
    view->setProperty(kOwnFactoryMark, true);
}

void setOpensMenu(QWidget *button, bool opens)
{
    button->setProperty(kPopupMark, opens);
}

void setDecorative(QWidget *view, bool decorative)
{
    view->setProperty(kDecorativeMark, decorative);
    remark(view);
}

void setShortcut(QWidget *view, const QString &glyphs)
{
    view->setProperty(kShortcutMark, glyphs);
}

QString spoken(QString text)
{
    // The isolates, and the older embedding and mark characters a composed sentence may carry.
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x2066 && u <= 0x2069) || (u >= 0x202A && u <= 0x202E) || u == 0x200E || u == 0x200F
            || u == 0x061C;
    });
    return text;
}

void reveal(QWidget *view)
{
    // Inner areas first, so an outer one then shows the place the inner one has scrolled to.
    for (QWidget *w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (area && area->widget() && area->widget()->isAncestorOf(view))
            area->ensureWidgetVisible(view, 0, 0);
        if (auto *column = qobject_cast<ColumnScroll *>(w))
            column->ensureVisible(view);
    }
}

void setWatcher(std::function<void(QAccessibleEvent *)> w)
{
    watcher() = std::move(w);
}

QAccessibleInterface *itemInterface(QWidget *view, int item)
{
    install();
    ensureOurs(view);
    auto *iface = dynamic_cast<ViewInterface *>(QAccessible::queryAccessibleInterface(view));
    return iface ? iface->item(item) : nullptr;
}

void notify(QWidget *view, QAccessible::Event event)
{
    if (!view || (!watcher() && !QAccessible::isActive()))
        return;
    ensureOurs(view);
    QAccessibleEvent e(view, event);
    send(&e);
}

void notifyItem(QWidget *view, int item, QAccessible::Event event)
{
    if (!view || (!watcher() && !QAccessible::isActive()))
        return;
    if (auto *iface = itemInterface(view, item)) {
        QAccessibleEvent e(iface, event);
        send(&e);
    }
}

void notifySelected(QWidget *row, bool selected)
{
    QAccessible::State changed;
    changed.selected = true;
    notifyState(row, changed);
    if (selected)
        notify(row, QAccessible::Selection);
}

void notifyInterface(QAccessibleInterface *iface, QAccessible::Event event)
{
    if (!iface || (!watcher() && !QAccessible::isActive()))
        return;
    QAccessibleEvent e(iface, event);
    send(&e);
}

void notifyState(QWidget *view, QAccessible::State changed)
{
    if (!view || (!watcher() && !QAccessible::isActive()))
        return;
    ensureOurs(view);
    QAccessibleStateChangeEvent e(view, changed);
    send(&e);
}

void announce(QWidget *alert)
{
    if (!alert || (!watcher() && !QAccessible::isActive()))
        return;
    ensureOurs(alert);
    QAccessibleEvent shown(alert, QAccessible::ObjectShow);
    send(&shown);
    QAccessibleEvent e(alert, QAccessible::Alert);
    send(&e);
}

} // namespace tarnu::Accessible
