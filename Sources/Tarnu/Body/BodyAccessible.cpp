#include "Tarnu/Body/BodyAccessible.h"

#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Live/Prefs.h"
#include "TarnuCore/Copy.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <memory>
#include <vector>

namespace tarnu::BodyAccessible {

namespace {

using Body::Block;

// How many times a view's document has changed; the tree is built again when it has.
constexpr char kGeneration[] = "tarnuBodyGeneration";

int generationOf(const QObject *view)
{
    return view->property(kGeneration).toInt();
}

// One part of the document as readers meet it.
struct Node {
    QAccessible::Role role = QAccessible::Paragraph;
    QString name;
    QString description;
    bool task = false; // a task item: checkable, and checked when done
    bool done = false;
    int link = -1; // a link: its place among the body's links
    std::vector<int> texts; // the drawn texts it covers, as BodyView::textRects counts them
    int parent = -1; // -1: the body itself
    std::vector<int> children;
};

// The parts of one body, and the reader interfaces made for them so far. Parts have no object
// of their own, so their interfaces are dropped with the tree.
struct Tree {
    int generation = -1;
    std::vector<Node> nodes;
    std::vector<int> top;
    std::vector<QAccessible::Id> ids;

    void clear()
    {
        for (QAccessible::Id id : ids) {
            // At exit Qt's cache may have gone through its interfaces first.
            if (id && QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        }
        ids.clear();
        nodes.clear();
        top.clear();
    }
};

// Walks the document in the order BodyView lays it out, counting its drawn texts and its links
// the same way: a text block or code block is one text, a list marker other than a task's box is
// one, and every run of a text block that links and shows something is one link.
class Builder {
public:
    Builder(Tree &tree, const Copy &copy)
        : m_tree(tree)
        , m_copy(copy)
    {
    }

    void blocks(const std::vector<Block> &blocks, int parent)
    {
        for (const Block &b : blocks)
            block(b, parent);
    }

private:
    int add(Node node, int parent)
    {
        const int index = int(m_tree.nodes.size());
        node.parent = parent;
        m_tree.nodes.push_back(std::move(node));
        (parent < 0 ? m_tree.top : m_tree.nodes[std::size_t(parent)].children).push_back(index);
        return index;
    }

    // The links of a text block, as children of `parent`.
    void links(const Block &b, int parent)
    {
        for (const Body::Run &run : b.runs) {
            if (run.text.isEmpty() || run.link.isEmpty())
                continue;
            Node link;
            link.role = QAccessible::Link;
            link.name = run.text;
            link.description = run.link.toString();
            link.link = m_links++;
            add(std::move(link), parent);
        }
    }

    void block(const Block &b, int parent)
    {
        if (b.joined && joinPiece(b, parent))
            return;
        switch (b.kind) {
        case Block::Kind::Text: {
            Node n;
            n.role = b.headingLevel > 0 ? QAccessible::Heading : QAccessible::Paragraph;
            n.name = b.plainText();
            if (b.headingLevel > 0)
                n.description = Copy::fill(
                    m_copy[u"mac.a11y.headingLevel"], {{QStringLiteral("n"), m_copy.number(b.headingLevel)}});
            n.texts.push_back(m_texts++);
            m_last = add(std::move(n), parent);
            links(b, m_last);
            break;
        }
        case Block::Kind::Code: {
            Node n;
            n.role = QAccessible::Paragraph;
            n.name = b.code;
            n.texts.push_back(m_texts++);
            m_last = add(std::move(n), parent);
            break;
        }
        case Block::Kind::Rule: {
            Node n;
            n.role = QAccessible::Separator;
            add(std::move(n), parent);
            break;
        }
        case Block::Kind::Quote: {
            Node n;
            n.role = QAccessible::Grouping;
            const int quote = add(std::move(n), parent);
            blocks(b.children, quote);
            m_last = quote;
            break;
        }
        case Block::Kind::List: {
            Node n;
            n.role = QAccessible::List;
            const int list = add(std::move(n), parent);
            for (const Body::Item &item : b.items)
                this->item(item, list);
            m_last = list;
            break;
        }
        }
    }

    // A long text, list or quote is drawn in pieces: a later piece reads as part of the node of
    // the one before. False when there is no such node to join.
    bool joinPiece(const Block &b, int parent)
    {
        if (m_last < 0 || m_tree.nodes[std::size_t(m_last)].parent != parent)
            return false;
        const int at = m_last;
        switch (b.kind) {
        case Block::Kind::Text:
            m_tree.nodes[std::size_t(at)].name += b.plainText();
            m_tree.nodes[std::size_t(at)].texts.push_back(m_texts++);
            links(b, at);
            return true;
        case Block::Kind::Code:
            m_tree.nodes[std::size_t(at)].name += b.code;
            m_tree.nodes[std::size_t(at)].texts.push_back(m_texts++);
            return true;
        case Block::Kind::List:
            for (const Body::Item &item : b.items)
                this->item(item, at);
            m_last = at;
            return true;
        case Block::Kind::Quote:
            blocks(b.children, at);
            m_last = at;
            return true;
        case Block::Kind::Rule:
            break;
        }
        return false;
    }

    // An item reads as its text; what it holds besides text (a nested list, a quote, code)
    // follows as its parts, after its links.
    void item(const Body::Item &item, int list)
    {
        Node n;
        n.role = QAccessible::ListItem;
        n.task = item.marker == Body::MarkerKind::Checked || item.marker == Body::MarkerKind::Unchecked;
        n.done = item.marker == Body::MarkerKind::Checked;
        if (!n.task)
            ++m_texts; // the marker
        const int at = add(std::move(n), list);
        QStringList text;
        for (const Block &b : item.blocks) {
            if (b.kind == Block::Kind::Text) {
                if (b.joined && !text.isEmpty())
                    text.last() += b.plainText();
                else
                    text << b.plainText();
                m_tree.nodes[std::size_t(at)].texts.push_back(m_texts++);
                links(b, at);
            } else {
                block(b, at);
            }
        }
        m_tree.nodes[std::size_t(at)].name = text.join(u'\n');
    }

    Tree &m_tree;
    const Copy &m_copy;
    int m_texts = 0;
    int m_links = 0;
    int m_last = -1; // the node of the block made last, which a later piece of it joins
};

void build(Tree &tree, const BodyView *view)
{
    tree.clear();
    const Copy copy = view->prefs() ? view->prefs()->copy() : Copy();
    Builder(tree, copy).blocks(view->blocks(), -1);
    tree.ids.assign(tree.nodes.size(), 0);
    tree.generation = generationOf(view);
}

class RootInterface;

// One part of a body.
class NodeInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    NodeInterface(BodyView *view, std::shared_ptr<Tree> tree, int index)
        : m_view(view)
        , m_tree(std::move(tree))
        , m_index(index)
    {
    }

    bool isValid() const override
    {
        return m_view && m_tree->generation == generationOf(m_view) && m_index < int(m_tree->nodes.size());
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override { return isValid() ? int(node().children.size()) : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return Accessible::spoken(node().name);
        case QAccessible::Description:
            return node().description;
        case QAccessible::Value:
            return node().link >= 0 ? node().description : QString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return isValid() ? node().role : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid() || !m_view->isVisible()) {
            s.invisible = true;
            return s;
        }
        const Node &n = node();
        s.readOnly = n.role == QAccessible::Paragraph || n.role == QAccessible::Heading;
        if (n.task) {
            s.checkable = true;
            s.checked = n.done;
        }
        if (n.link >= 0) {
            s.focusable = true;
            s.linked = true;
            s.focused = m_view->focusedLink() == n.link;
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override
    {
        return isValid() && node().link >= 0 ? QStringList {pressAction()} : QStringList {};
    }
    void doAction(const QString &name) override
    {
        if (name != pressAction() || !isValid() || node().link < 0)
            return;
        // As a click on it: the link opens through the body's opener, which lets only web and
        // mail addresses out.
        Accessible::reveal(m_view);
        m_view->openLink(node().link);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    const Node &node() const { return m_tree->nodes[std::size_t(m_index)]; }

    QPointer<BodyView> m_view;
    std::shared_ptr<Tree> m_tree;
    int m_index;
};

// The interface of part `index`, made the first time it is asked for.
QAccessibleInterface *partInterface(BodyView *view, const std::shared_ptr<Tree> &tree, int index)
{
    if (index < 0 || index >= int(tree->nodes.size()))
        return nullptr;
    QAccessible::Id &id = tree->ids[std::size_t(index)];
    if (!id || !QAccessible::accessibleInterface(id))
        id = QAccessible::registerAccessibleInterface(new NodeInterface(view, tree, index));
    return QAccessible::accessibleInterface(id);
}

// The rectangle of a part in the view's coordinates: its own text or link, else all its parts.
QRect localRect(const BodyView *view, const Tree &tree, int index)
{
    const Node &n = tree.nodes[std::size_t(index)];
    if (n.link >= 0)
        return view->linkRects().value(n.link);
    QRect r;
    if (!n.texts.empty()) {
        const QList<QRect> texts = view->textRects();
        for (int t : n.texts)
            r |= texts.value(t);
    }
    for (int c : n.children)
        r |= localRect(view, tree, c);
    return r;
}

// The body: its parts in reading order.
class RootInterface final : public QAccessibleWidget {
public:
    explicit RootInterface(BodyView *view)
        : QAccessibleWidget(view, QAccessible::Grouping)
        , m_tree(std::make_shared<Tree>())
    {
        QObject::connect(view, &QObject::destroyed, [tree = m_tree] { tree->clear(); });
    }

    // The body is the idea's description: readers hear that before its parts, in the interface
    // language, unless its owner named it.
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty() && view()->prefs())
            s = view()->prefs()->copy()[u"mac.a11y.description"];
        return Accessible::spoken(s);
    }

    const std::shared_ptr<Tree> &tree() const
    {
        if (m_tree->generation != generationOf(view()))
            build(*m_tree, view());
        return m_tree;
    }

    int childCount() const override { return int(tree()->top.size()); }
    QAccessibleInterface *child(int index) const override
    {
        const auto &t = tree();
        return index >= 0 && index < int(t->top.size()) ? partInterface(view(), t, t->top[std::size_t(index)])
                                                        : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto &t = tree();
        for (int i = 0; i < int(t->top.size()); ++i)
            if (partInterface(view(), t, t->top[std::size_t(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *c = child(i);
            if (c && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int link = view()->focusedLink();
        const auto &t = tree();
        for (int i = 0; i < int(t->nodes.size()); ++i)
            if (link >= 0 && t->nodes[std::size_t(i)].link == link)
                return partInterface(view(), t, i);
        return nullptr;
    }
    QAccessibleInterface *linkInterface(int link) const
    {
        const auto &t = tree();
        for (int i = 0; i < int(t->nodes.size()); ++i)
            if (t->nodes[std::size_t(i)].link == link)
                return partInterface(view(), t, i);
        return nullptr;
    }

private:
    BodyView *view() const { return static_cast<BodyView *>(widget()); }

    std::shared_ptr<Tree> m_tree;
};

QAccessibleInterface *NodeInterface::parent() const
{
    if (!isValid())
        return nullptr;
    const int up = node().parent;
    return up < 0 ? QAccessible::queryAccessibleInterface(m_view.data()) : partInterface(m_view, m_tree, up);
}

QAccessibleInterface *NodeInterface::child(int index) const
{
    if (!isValid() || index < 0 || index >= childCount())
        return nullptr;
    return partInterface(m_view, m_tree, node().children[std::size_t(index)]);
}

int NodeInterface::indexOfChild(const QAccessibleInterface *child) const
{
    for (int i = 0; i < childCount(); ++i)
        if (this->child(i) == child)
            return i;
    return -1;
}

QAccessibleInterface *NodeInterface::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface *c = child(i);
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

QRect NodeInterface::rect() const
{
    if (!isValid())
        return {};
    const QRect local = localRect(m_view, *m_tree, m_index);
    return QRect(m_view->mapToGlobal(local.topLeft()), local.size());
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<BodyView *>(object))
        return new RootInterface(view);
    return nullptr;
}

} // namespace

void attach(BodyView *view)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    if (view->property(kGeneration).isValid())
        return;
    view->setProperty(kGeneration, 0);
    Accessible::leaveToOwnFactory(view);
    QObject::connect(view, &BodyView::documentChanged, view, [view] {
        view->setProperty(kGeneration, generationOf(view) + 1);
        Accessible::notify(view, QAccessible::ObjectReorder);
    });
    QObject::connect(view, &BodyView::focusedLinkChanged, view, [view](int link) {
        if (link < 0)
            return;
        if (auto *root = dynamic_cast<RootInterface *>(QAccessible::queryAccessibleInterface(view)))
            Accessible::notifyInterface(root->linkInterface(link), QAccessible::Focus);
    });
}

} // namespace tarnu::BodyAccessible
