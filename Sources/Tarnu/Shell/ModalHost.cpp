#include "Tarnu/Shell/ModalHost.h"

#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/KeyMonitor.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Palette/CommandPalette.h"
#include "Tarnu/Shell/ModalSheets.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QPainter>

namespace tarnu {

namespace {

// The hosts whose sheet is open now: few, and asked on every walk of the readers' tree.
QList<QPointer<ModalHost>> &openHosts()
{
    static QList<QPointer<ModalHost>> hosts;
    return hosts;
}

// Set on the host's ancestors: their reader interface leaves out what an open sheet covers.
constexpr const char *kScopeProperty = "tarnuModalScope";

// A container on the way from the window down to a modal host, as screen readers see it: while a
// sheet is open, the children that lie under its scrim are left out.
class ScopeInterface final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QWidgetList list = children();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index))
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(children().indexOf(static_cast<QWidget *>(child->object())));
    }

private:
    QWidgetList children() const
    {
        QWidget *self = widget();
        const ModalHost *host = nullptr;
        for (const QPointer<ModalHost> &h : std::as_const(openHosts())) {
            if (h && self->isAncestorOf(h))
                host = h;
        }
        QWidgetList out;
        for (QObject *o : self->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isWindow() || (host && host->covers(w)))
                continue;
            out << w;
        }
        return out;
    }
};

QAccessibleInterface *scopeFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType() || !object->property(kScopeProperty).toBool())
        return nullptr;
    return new ScopeInterface(static_cast<QWidget *>(object));
}

} // namespace

// A sheet's way in and out: it fades, and unless motion is reduced it grows from 97 % (from its
// top edge for the palette, from its centre otherwise). The sheet stays a live widget all along,
// so what the user types while it arrives lands in it.
class SheetTransition final : public QGraphicsEffect {
public:
    struct Start {
        bool fromTop = false; // the palette grows from its top edge
        double progress = 0; // 0 away, 1 in place
    };

    SheetTransition(Start start, QObject *parent)
        : QGraphicsEffect(parent)
        , m_fromTop(start.fromTop)
        , m_progress(start.progress)
    {
        m_progress.setOnStep([this] { update(); });
    }

    // Runs from the present value to `to` over the modal transition's 0.14 s; `done` follows once.
    void run(double to, std::function<void()> done)
    {
        m_scaleFrom = Motion::reduceMotion() ? 1.0 : ModalHost::kEnterScale;
        m_progress.setOnFinished(std::move(done));
        m_progress.animate(to, Tokens::Duration::fast, Ease::Out, Reduce::Always);
    }
    double progress() const { return m_progress.value(); }

protected:
    void draw(QPainter *painter) override
    {
        const double t = m_progress.value();
        const double scale = m_scaleFrom + (1.0 - m_scaleFrom) * t;
        if (t >= 1.0 && scale >= 1.0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        const QPointF anchor = m_fromTop ? QPointF(box.center().x(), box.top()) : box.center();
        painter->save();
        painter->setOpacity(painter->opacity() * t);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(anchor);
        painter->scale(scale, scale);
        painter->translate(-anchor);
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    bool m_fromTop;
    double m_scaleFrom = ModalHost::kEnterScale;
    Tween m_progress;
};

ModalHost::ModalHost(QWidget *parent, const Objects &objects)
    : QWidget(parent)
    , m_objects(objects)
{
    setObjectName(QStringLiteral("modalHost"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    m_scrim.setOnStep([this] { update(); });
    connect(m_objects.router, &Router::modalChanged, this, &ModalHost::sync);
    // A theme switch changes the scrim at once.
    connect(m_objects.theme, &Theme::changed, this, qOverload<>(&QWidget::update));
    onKeyDown(
        this, [this](QKeyEvent *event) { return handleKey(event); }, KeyRouter::Level::Modal);
    // The keyboard stays in an open sheet, whoever asks for it behind the scrim.
    connect(qApp, &QApplication::focusChanged, this, &ModalHost::keepFocusInside);
    installAccessibility();
    for (QWidget *w = parent; w; w = w->parentWidget()) {
        if (w->property(kScopeProperty).toBool())
            continue;
        w->setProperty(kScopeProperty, true);
        // A reader that asked before keeps Qt's interface: the next question makes ours.
        if (QAccessible::isActive()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            if (iface && !dynamic_cast<ScopeInterface *>(iface))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
    }
    sync();
}

ModalHost::~ModalHost()
{
    openHosts().removeAll(this);
}

void ModalHost::installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(scopeFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QList<QWidget *> ModalHost::tabStops() const
{
    if (!m_sheet || !m_shown)
        return {};
    return TabStops::inReadingOrder(m_sheet);
}

bool ModalHost::covers(const QWidget *w) const
{
    if (!m_shown || !m_sheet || !w || w == this || isAncestorOf(w) || w->window() != window())
        return false;
    // At the level where `w` and the host part, `w` is covered when its branch lies below the
    // host's branch: the scrim is drawn over it.
    for (const QWidget *branch = this; branch && !branch->isWindow(); branch = branch->parentWidget()) {
        const QWidget *level = branch->parentWidget();
        const QWidget *other = w;
        while (other && other->parentWidget() != level)
            other = other->parentWidget();
        if (!other)
            continue;
        if (other == branch)
            return false;
        const QObjectList &children = level->children();
        return children.indexOf(other) < children.indexOf(branch);
    }
    return false;
}

bool ModalHost::focusNextPrevChild(bool next)
{
    if (!m_shown || !m_sheet)
        return QWidget::focusNextPrevChild(next);
    // Tab and Shift+Tab go round the sheet's stops and never out to the window behind.
    const QList<QWidget *> stops = tabStops();
    if (stops.isEmpty())
        return true;
    const int at = int(stops.indexOf(QApplication::focusWidget()));
    const int count = int(stops.size());
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : -1) + count) % count;
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalHost::keepFocusInside(QWidget *old, QWidget *now)
{
    if (!covers(now))
        return;
    QWidget *back = old && m_sheet->isAncestorOf(old) && old->isVisible() ? old : nullptr;
    if (!back) {
        const QList<QWidget *> stops = tabStops();
        back = stops.isEmpty() ? this : stops.first();
    }
    back->setFocus(Qt::OtherFocusReason);
}

double ModalHost::scrimOpacity(const Colors &colors)
{
    return colors.isDark() ? 0.45 : 0.16;
}

QRect ModalHost::sheetRect(const QRect &area, QSize hint, Modal::Kind kind, const QMargins &shadow)
{
    const int width = hint.width();
    const int x = area.left() + (area.width() - width) / 2;
    if (kind == Modal::Kind::palette) {
        const int room = area.height() - kPaletteTop + shadow.bottom();
        const int height = std::max(0, std::min(hint.height(), room));
        return {x, area.top() + kPaletteTop, width, height};
    }
    const int room = area.height() + shadow.top() + shadow.bottom();
    const int height = std::max(0, std::min(hint.height(), room));
    // Centred by its card: the shadow room above and below may differ.
    const int cardHeight = height - shadow.top() - shadow.bottom();
    return {x, area.top() + (area.height() - cardHeight) / 2 - shadow.top(), width, height};
}

QMargins ModalHost::sheetShadow(Modal::Kind kind)
{
    return kind == Modal::Kind::palette ? CommandPalette::shadowMargins() : Dialog::shadowMargins();
}

bool ModalHost::handleKey(QKeyEvent *event)
{
    if (!m_objects.router->modal())
        return false;
    if (event->key() != Qt::Key_Escape)
        return false;
    m_objects.router->setModal(std::nullopt);
    return true;
}

void ModalHost::sync()
{
    const std::optional<Modal> wanted = m_objects.router->modal();
    // Setting the modal that is already shown keeps its sheet and everything typed into it.
    if (wanted == m_shown)
        return;
    const std::optional<Modal> before = m_shown;
    m_shown = wanted;
    QWidget *focusBefore = QApplication::focusWidget();
    const bool focusInside = focusBefore && (focusBefore == this || isAncestorOf(focusBefore));
    if (!before && !focusInside)
        m_returnFocus = focusBefore;

    if (m_sheet) {
        auto *effect = static_cast<SheetTransition *>(m_sheet->graphicsEffect());
        if (!effect) {
            effect = new SheetTransition(
                {.fromTop = before && before->kind() == Modal::Kind::palette, .progress = 1}, m_sheet);
            m_sheet->setGraphicsEffect(effect);
        }
        leave(m_sheet, effect);
        m_sheet = nullptr;
    }

    if (m_shown) {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        show();
        if (!openHosts().contains(this))
            openHosts() << this;
        QWidget *sheet = makeSheet(*m_shown, m_objects, this);
        m_sheet = sheet;
        sheet->installEventFilter(this);
        auto *effect = new SheetTransition({.fromTop = m_shown->kind() == Modal::Kind::palette}, sheet);
        sheet->setGraphicsEffect(effect);
        QPointer<QWidget> guard(sheet);
        effect->run(1, [guard] {
            // At rest the sheet draws itself directly again.
            if (guard)
                guard->setGraphicsEffect(nullptr);
        });
        placeSheets();
        sheet->show();
        // The keyboard leaves whatever lies under the scrim; a sheet that focuses its own field
        // takes it from here.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !sheet->isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
        if (m_scrim.target() < 1)
            m_scrim.animate(1, Tokens::Duration::fast, Ease::Out, Reduce::Always);
    } else {
        openHosts().removeAll(this);
        // Closing: nothing here takes a click any more, while the scrim and sheet fade.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_pressOnScrim = false;
        // The keyboard goes back where it was, without the Tab ring: left to Qt, it would pass on
        // to the next Tab stop when the sheet hides, as if the user had tabbed there.
        if (focusInside) {
            QWidget *back = m_returnFocus;
            if (back && back->isVisible() && back->isEnabled())
                back->setFocus(Qt::OtherFocusReason);
            else if (parentWidget())
                parentWidget()->setFocus(Qt::OtherFocusReason);
        }
        m_returnFocus = nullptr;
        m_scrim.setOnFinished([this] {
            if (!m_shown && m_leaving.empty())
                hide();
        });
        m_scrim.animate(0, Tokens::Duration::fast, Ease::Out, Reduce::Always);
    }
    // Readers learn that the window's parts behind the scrim came or went.
    if (parentWidget() && before.has_value() != m_shown.has_value())
        Accessible::notify(parentWidget(), QAccessible::ObjectReorder);
    update();
}

void ModalHost::leave(QWidget *sheet, SheetTransition *effect)
{
    sheet->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    sheet->clearFocus();
    m_leaving.push_back(sheet);
    QPointer<QWidget> guard(sheet);
    effect->run(0, [this, guard] {
        std::erase_if(m_leaving, [&](const QPointer<QWidget> &l) { return !l || l == guard; });
        if (guard)
            guard->deleteLater();
        if (!m_shown && m_leaving.empty() && !m_scrim.running())
            hide();
    });
}

void ModalHost::placeSheets()
{
    if (!m_sheet || !m_shown)
        return;
    // The sheet's own width: a fixed width wins over what its content would like.
    QSize hint = m_sheet->sizeHint().expandedTo(m_sheet->minimumSize()).boundedTo(m_sheet->maximumSize());
    if (m_sheet->hasHeightForWidth())
        hint.setHeight(m_sheet->heightForWidth(hint.width()));
    const Modal::Kind kind = m_shown->kind();
    m_sheet->setGeometry(sheetRect(rect(), hint, kind, sheetShadow(kind)));
}

void ModalHost::paintEvent(QPaintEvent *)
{
    // The scrim: `shadow` over the whole window, at the palette's scrim opacity × how far it
    // has faded in.
    const double t = m_scrim.value();
    if (t <= 0)
        return;
    QPainter p(this);
    const Colors &colors = Kit::colors();
    p.fillRect(rect(), Paint::withOpacity(colors.block(&ColorScheme::shadow), scrimOpacity(colors) * t));
}

void ModalHost::mousePressEvent(QMouseEvent *e)
{
    // Only presses that no sheet took arrive here: they are on the scrim.
    m_pressOnScrim = m_shown.has_value() && e->button() == Qt::LeftButton;
    e->accept();
}

void ModalHost::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const bool click
        = m_pressOnScrim && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressOnScrim = false;
    if (click && m_objects.router->modal())
        m_objects.router->setModal(std::nullopt);
}

bool ModalHost::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeSheets();
    } else if (watched == m_sheet && e->type() == QEvent::LayoutRequest) {
        placeSheets();
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace tarnu
