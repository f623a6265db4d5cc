#include "Tarnu/Space/IdeaDetailBlocks.h"

#include "Tarnu/Motion/Motion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace tarnu {

// A card arriving in the column: it fades in while it grows from a little under its size,
// anchored at its top edge. The effect goes once the card is fully there, since drawing through
// it costs an offscreen pass.
class BlockColumn::ArrivalEffect final : public QGraphicsEffect {
public:
    explicit ArrivalEffect(QWidget *row)
        : QGraphicsEffect(row)
        , m_from(Motion::reduceMotion() ? 1.0 : kArrivalScale)
    {
        m_progress.setTolerance(0.005);
        m_progress.setOnStep([this] { update(); });
        m_progress.setOnFinished([this] {
            QTimer::singleShot(0, this, [this] {
                if (auto *w = qobject_cast<QWidget *>(parent()); w && w->graphicsEffect() == this)
                    w->setGraphicsEffect(nullptr);
            });
        });
        m_progress.animate(1);
    }

    Arrival now() const
    {
        const double t = m_progress.value();
        return {std::clamp(t, 0.0, 1.0), m_from + (1.0 - m_from) * t};
    }

protected:
    void draw(QPainter *painter) override
    {
        const Arrival a = now();
        if (a.opacity >= 1 && a.scale == 1) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        const QPointF anchor(box.center().x(), box.top());
        painter->save();
        painter->setOpacity(painter->opacity() * a.opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(anchor);
        painter->scale(a.scale, a.scale);
        painter->translate(-anchor);
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    double m_from;
    Spring m_progress {0};
};

struct BlockColumn::Slot {
    QPointer<QWidget> row;
    int height = -1; // at the width last asked for; -1 before the first measure
    std::vector<std::pair<int, int>> heights; // (width, height) answers kept, oldest first
    bool dirty = false; // the card's layout changed since it was measured
    bool placed = false;
    int top = 0; // where the card belongs
    Spring place {0}; // where it is drawn, gliding to `top`
    QPointer<ArrivalEffect> arriving;
    int measures = 0;
};

namespace {

constexpr size_t kKeptWidths = 3;

// A card's height at `width`, bounded as a layout would bound it.
int heightOf(QWidget *w, int width)
{
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0)
        h = w->sizeHint().height();
    return std::clamp(h, w->minimumHeight(), std::max(w->minimumHeight(), w->maximumHeight()));
}

} // namespace

BlockColumn::BlockColumn(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

BlockColumn::~BlockColumn()
{
    for (auto &[row, slot] : m_byRow) {
        if (slot->row)
            slot->row->removeEventFilter(this);
    }
}

void BlockColumn::setRows(const QList<QWidget *> &rows, bool animated)
{
    const QSet<QWidget *> keep(rows.cbegin(), rows.cend());
    for (auto it = m_byRow.begin(); it != m_byRow.end();) {
        if (keep.contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second->row)
            it->second->row->removeEventFilter(this);
        it = m_byRow.erase(it);
    }
    m_order = rows;
    m_slots.clear();
    m_slots.reserve(rows.size());
    for (QWidget *row : rows) {
        std::unique_ptr<Slot> &slot = m_byRow[row];
        if (!slot) {
            slot = std::make_unique<Slot>();
            slot->row = row;
            slot->place.setTolerance(0.1);
            Slot *s = slot.get();
            slot->place.setOnStep([this, s] { applyGeometry(*s); });
            slot->place.setOnFinished([this, s] { applyGeometry(*s); });
            row->installEventFilter(this);
        }
        m_slots.append(slot.get());
    }
    relayout(animated && isVisible());
    for (QWidget *row : rows) {
        if (row->isHidden())
            row->show();
    }
}

int BlockColumn::measureCount(QWidget *row) const
{
    const auto it = m_byRow.find(row);
    return it == m_byRow.end() ? 0 : it->second->measures;
}

int BlockColumn::targetTop(QWidget *row) const
{
    const auto it = m_byRow.find(row);
    return it == m_byRow.end() ? -1 : it->second->top;
}

std::optional<BlockColumn::Arrival> BlockColumn::arrival(QWidget *row) const
{
    const auto it = m_byRow.find(row);
    if (it == m_byRow.end() || !it->second->arriving)
        return std::nullopt;
    return it->second->arriving->now();
}

int BlockColumn::heightAt(Slot &slot, int width) const
{
    if (slot.dirty) {
        slot.dirty = false;
        slot.heights.clear();
    }
    for (const auto &[w, h] : slot.heights) {
        if (w == width)
            return h;
    }
    const int h = heightOf(slot.row, width);
    ++slot.measures;
    // Layouts ask at a few widths while they settle: the last few answers are kept.
    if (slot.heights.size() >= kKeptWidths)
        slot.heights.erase(slot.heights.begin());
    slot.heights.emplace_back(width, h);
    return h;
}

int BlockColumn::heightForWidth(int width) const
{
    // Before any layout asked, the column has no width worth laying out at (a widget starts
    // 100 wide); from now on it follows the width it is given.
    m_asked = true;
    // Layouts also ask at widths the column can never have; its height at those is its height at
    // the nearest width it can have, so a column of fixed width measures at one width only.
    width = std::clamp(width, minimumWidth(), std::max(minimumWidth(), maximumWidth()));
    int sum = 0;
    int count = 0;
    for (Slot *slot : m_slots) {
        if (!slot->row)
            continue;
        sum += heightAt(*slot, width);
        ++count;
    }
    return count ? sum + kSpacing * (count - 1) : 0;
}

QSize BlockColumn::sizeHint() const
{
    if (!m_asked)
        return QSize(0, 0);
    return QSize(width(), heightForWidth(width()));
}

QSize BlockColumn::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void BlockColumn::relayout(bool animated)
{
    if (!m_asked)
        return;
    const int w = width();
    bool changed = w != m_width;
    m_width = w;
    for (Slot *slot : m_slots) {
        if (!slot->row)
            continue;
        const int h = heightAt(*slot, w);
        changed = changed || h != slot->height;
        slot->height = h;
    }
    place(animated);
    // The layout above learns the new height of the whole column.
    if (changed)
        updateGeometry();
}

void BlockColumn::place(bool animated)
{
    if (m_width <= 0)
        return;
    const QRect view = animated ? nearView() : QRect();
    int y = 0;
    for (Slot *slot : m_slots) {
        if (!slot->row || slot->height < 0)
            continue;
        const int h = slot->height;
        if (!slot->placed) {
            slot->placed = true;
            slot->top = y;
            slot->place.jump(y);
            if (animated && view.intersects(QRect(0, y, m_width, h)))
                arrive(*slot);
        } else if (slot->top != y) {
            const int from = qRound(slot->place.value());
            slot->top = y;
            // Only what can be seen glides; a card far off screen just takes its place. A card
            // already gliding keeps its speed towards the new place.
            const bool seen
                = view.intersects(QRect(0, from, m_width, h)) || view.intersects(QRect(0, y, m_width, h));
            if ((animated && seen) || slot->place.running())
                slot->place.animate(y);
            else
                slot->place.jump(y);
        }
        applyGeometry(*slot);
        y += h + kSpacing;
    }
}

void BlockColumn::applyGeometry(Slot &slot)
{
    if (!slot.row || slot.height < 0)
        return;
    const QRect r(0, qRound(slot.place.value()), m_width, slot.height);
    if (slot.row->geometry() != r)
        slot.row->setGeometry(r);
}

void BlockColumn::arrive(Slot &slot)
{
    auto *effect = new ArrivalEffect(slot.row);
    slot.row->setGraphicsEffect(effect);
    slot.arriving = effect;
}

QRect BlockColumn::nearView() const
{
    if (!isVisible())
        return {};
    QRect r = rect();
    QPoint offset;
    const QWidget *w = this;
    while (!w->isWindow() && w->parentWidget()) {
        offset += w->pos();
        w = w->parentWidget();
        r &= w->rect().translated(-offset);
    }
    if (r.isEmpty())
        return {};
    return r.adjusted(0, -r.height(), 0, r.height());
}

void BlockColumn::requestLayout()
{
    if (m_pending)
        return;
    m_pending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool BlockColumn::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest) {
        m_pending = false;
        relayout(false);
    }
    return QWidget::event(e);
}

void BlockColumn::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    relayout(false);
}

void BlockColumn::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout(false);
}

bool BlockColumn::eventFilter(QObject *watched, QEvent *e)
{
    // A card whose own layout changed (a new text, a reply field opening) is measured again; the
    // others keep their heights.
    if (e->type() == QEvent::LayoutRequest) {
        const auto it = m_byRow.find(static_cast<QWidget *>(watched));
        if (it != m_byRow.end()) {
            it->second->dirty = true;
            requestLayout();
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace tarnu
