#include "Tarnu/Space/IdeaList.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/UserText.h"
#include "TarnuCore/Records/Idea.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextOption>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

namespace {

constexpr double kHoverSeconds = 0.09;
constexpr double kSelectSeconds = 0.14;
constexpr qreal kNumberSize = 11.5;
constexpr qreal kTitleSize = 14;
constexpr qreal kMinSpace = 4;
constexpr qreal kPlaceholderWidths[] = {170, 130, 190, 150, 120, 160};

} // namespace

// ---- IdeaRow --------------------------------------------------------------------------------------

IdeaRow::IdeaRow(const JSON &idea, int number, const Objects &objects, QWidget *parent)
    : QAbstractButton(parent)
    , m_idea(idea)
    , m_number(number)
    , m_objects(objects)
{
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true);
    setAutoExclusive(false);
    setFixedHeight(kHeight);
    m_place.setTolerance(0.1);
    m_hoverFade.setOnStep([this] { update(); });
    m_selectFade.setOnStep([this] { update(); });
    Kit::follow(this);
    describe();
}

QString IdeaRow::ideaId() const
{
    return Idea::id(m_idea);
}

bool IdeaRow::setIdea(const JSON &idea)
{
    if (idea == m_idea)
        return false;
    m_idea = idea;
    describe();
    update();
    return true;
}

bool IdeaRow::setNumber(int number)
{
    if (number == m_number)
        return false;
    m_number = number;
    describe();
    update();
    return true;
}

void IdeaRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The checked state tells screen readers which row is selected; it never emits toggled.
    const QSignalBlocker quiet(this);
    setChecked(selected);
    m_selectFade.animate(selected ? 1 : 0, kSelectSeconds);
    update();
}

QString IdeaRow::shownTitle() const
{
    const std::optional<QString> title = Idea::title(m_idea);
    if (title && !title->isEmpty())
        return *title;
    return m_objects.prefs ? m_objects.prefs->copy()[u"t.ideaEditor.addTitle"]
                           : QStringLiteral("t.ideaEditor.addTitle");
}

void IdeaRow::describe()
{
    const Copy copy = m_objects.prefs ? m_objects.prefs->copy() : Copy();
    setText(shownTitle());
    setAccessibleName(shownTitle());
    const QString status = Idea::status(m_idea);
    // The number and the status, as the row shows them.
    setAccessibleDescription(
        copy.number(m_number) + QStringLiteral(", ") + copy[IdeaStatus::nameKey(status)]);
}

void IdeaRow::enterEvent(QEnterEvent *e)
{
    QAbstractButton::enterEvent(e);
    m_hover = true;
    m_hoverFade.animate(1, kHoverSeconds);
}

void IdeaRow::leaveEvent(QEvent *e)
{
    QAbstractButton::leaveEvent(e);
    m_hover = false;
    m_hoverFade.animate(0, kHoverSeconds);
}

void IdeaRow::focusInEvent(QFocusEvent *e)
{
    QAbstractButton::focusInEvent(e);
    update();
}

void IdeaRow::focusOutEvent(QFocusEvent *e)
{
    QAbstractButton::focusOutEvent(e);
    update();
}

void IdeaRow::paintEvent(QPaintEvent *)
{
    //  ┌─8─[ n ]─8─Title……………………──≥4──•─8─┐  30 high, radius 7: selection (60 % unless the
    //  └──────────────────────────────────────┘  ideas pane has the keys), else hover
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Colors &c = Kit::colors();
    const bool rtl = isRightToLeft();
    const qreal w = width();
    const qreal h = height();
    const QRectF all(0, 0, w, h);

    const qreal select = m_selectFade.value();
    const bool focused = m_objects.router && m_objects.router->pane() == Pane::ideas;
    if (select > 0) {
        const qreal strength = focused ? 1.0 : 0.6;
        Paint::fillContinuous(p, all, kRadius, Paint::withOpacity(c.selection(), select * strength));
    }
    const qreal hover = m_hoverFade.value() * (1 - select);
    if (hover > 0)
        Paint::fillContinuous(p, all, kRadius, Paint::withOpacity(c.hover(), hover));
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(c.focus(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(all.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    const Copy copy = m_objects.prefs ? m_objects.prefs->copy() : Copy();
    // The number, against the trailing edge of its box.
    const QRectF numberBox = Paint::mirrored(QRectF(kPadding, 0, kNumberWidth, h), w, rtl);
    p.setFont(Fonts::face(u"Zain-Bold", kNumberSize));
    p.setPen(c.block(m_selected ? &ColorScheme::interactiveAccent : &ColorScheme::inkFaint));
    QTextOption numberOption(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight));
    numberOption.setTextDirection(Qt::LeftToRight);
    numberOption.setWrapMode(QTextOption::NoWrap);
    p.drawText(numberBox, copy.number(m_number), numberOption);

    // The status dot at the trailing end.
    const qreal dotX = w - kPadding - StatusDot::kSide;
    const QRectF dot = Paint::mirrored(
        QRectF(dotX, (h - StatusDot::kSide) / 2, StatusDot::kSide, StatusDot::kSide), w, rtl);
    StatusDot::paint(p, dot.topLeft(), Idea::status(m_idea));

    // The title: the user's text in its own direction, from the interface's leading edge.
    const std::optional<QString> title = Idea::title(m_idea);
    const bool placeholder = !title || title->isEmpty();
    const qreal titleX = kPadding + kNumberWidth + kGap;
    const qreal titleWidth = std::max<qreal>(0, dotX - kMinSpace - titleX);
    const QFont font = Fonts::face(m_selected ? u"Zain-Bold" : u"Zain-Regular", kTitleSize);
    const QColor ink = placeholder
        ? c.block(&ColorScheme::inkFaint)
        : c.block(m_selected ? &ColorScheme::interactiveAccent : &ColorScheme::ink);
    UserText::paintLine(
        p, Paint::mirrored(QRectF(titleX, 0, titleWidth, h), w, rtl), shownTitle(), font, ink, rtl);
}

// ---- IdeaList -------------------------------------------------------------------------------------

IdeaList::IdeaList(const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_keyed([this](const JSON &idea) { return makeRow(idea); },
          [](QWidget *row, const JSON &idea) { static_cast<IdeaRow *>(row)->setIdea(idea); })
{
    setObjectName(QStringLiteral("ideaList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget(m_scroll);
    m_content->setAutoFillBackground(false);
    m_scroll->setWidget(m_content);
    // The scroll area turns its widget's background on; the list paints the canvas itself.
    m_content->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll, 1);

    // Six placeholder rows until the idea list has arrived.
    m_placeholder = new QWidget(m_content);
    auto *bars = new QVBoxLayout(m_placeholder);
    bars->setContentsMargins(kPadding * 2, kPadding, kPadding, kPadding);
    bars->setSpacing(1);
    for (qreal width : kPlaceholderWidths) {
        auto *row = new QWidget(m_placeholder);
        row->setFixedHeight(IdeaRow::kHeight);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new Skeleton(width, 11, 5, row), 0, Qt::AlignVCenter);
        line->addStretch(1);
        bars->addWidget(row);
    }
    m_placeholder->adjustSize();
    Kit::follow(this, [this] { layOutRows(false); });
    if (m_objects.router)
        connect(m_objects.router, &Router::paneChanged, this, [this] {
            for (IdeaRow *row : std::as_const(m_order))
                if (row->selected())
                    row->update();
        });
    layOutRows(false);
}

IdeaList::~IdeaList() = default;

void IdeaList::setRoom(const JSON &room)
{
    m_room = room;
}

void IdeaList::setIdeas(const QList<JSON> &ideas, bool loaded)
{
    m_loaded = loaded;
    const QList<QWidget *> &rows = m_keyed.update(ideas);
    QList<IdeaRow *> order;
    order.reserve(rows.size());
    bool moved = rows.size() != m_order.size();
    // A row's number is its idea's place in the list as it came (a repeated id counts too).
    int at = 0;
    for (QWidget *widget : rows) {
        auto *row = static_cast<IdeaRow *>(widget);
        const QString id = row->ideaId();
        while (at < ideas.size() && Idea::id(ideas.at(at)) != id)
            ++at;
        row->setNumber(at + 1);
        if (m_order.size() <= order.size() || m_order.at(order.size()) != row)
            moved = true;
        order.append(row);
    }
    m_order = order;
    if (moved)
        layOutRows(true);
    m_fresh.clear();
    m_placeholder->setVisible(!m_loaded);
    applySelection();
}

IdeaRow *IdeaList::row(const QString &id) const
{
    return static_cast<IdeaRow *>(m_keyed.row(id));
}

IdeaRow *IdeaList::makeRow(const JSON &idea)
{
    auto *row = new IdeaRow(idea, 0, m_objects, m_content);
    ++m_rowsMade;
    connect(row, &QAbstractButton::clicked, this, [this, row] {
        // A click never toggles the look by itself: the screen's selection decides.
        const QSignalBlocker quiet(row);
        row->setChecked(row->selected());
        if (m_objects.router)
            m_objects.router->setPane(Pane::ideas);
        if (onSelect)
            onSelect(row->ideaId());
    });
    // A new row appears at its place; only rows that were there glide.
    m_fresh.insert(row);
    row->place().setOnStep([this, row] { placeRow(row); });
    row->place().setOnFinished([this, row] { placeRow(row); });
    row->show();
    return row;
}

void IdeaList::setSelected(const std::optional<QString> &selected)
{
    const bool changed = selected != m_selected;
    m_selected = selected;
    applySelection();
    if (changed)
        scrollToSelection();
}

std::optional<QString> IdeaList::shownSelection() const
{
    if (m_selected)
        return m_selected;
    if (!m_order.isEmpty())
        return m_order.first()->ideaId();
    return std::nullopt;
}

void IdeaList::applySelection()
{
    const std::optional<QString> shown = shownSelection();
    for (IdeaRow *row : std::as_const(m_order))
        row->setSelected(shown && row->ideaId() == *shown);
}

void IdeaList::scrollToSelection()
{
    const std::optional<QString> shown = shownSelection();
    if (IdeaRow *row = shown ? this->row(*shown) : nullptr) {
        const int index = int(m_order.indexOf(row));
        const int y = kPadding + index * IdeaRow::kPitch;
        const int top = m_scroll->verticalScrollBar()->value();
        const int visible = m_scroll->viewport()->height();
        if (y < top)
            m_scroll->verticalScrollBar()->setValue(y - kPadding);
        else if (y + IdeaRow::kHeight > top + visible)
            m_scroll->verticalScrollBar()->setValue(y + IdeaRow::kHeight + kPadding - visible);
    }
}

void IdeaList::placeRow(IdeaRow *row)
{
    const int y = int(std::lround(row->place().value()));
    row->setGeometry(kPadding, y, std::max(0, m_content->width() - kPadding * 2), IdeaRow::kHeight);
}

void IdeaList::layOutRows(bool animated)
{
    const int width = m_scroll->viewport()->width();
    const int rowsHeight = int(m_order.size()) * IdeaRow::kPitch + kPadding * 2;
    const int height = m_loaded ? rowsHeight : std::max(rowsHeight, m_placeholder->sizeHint().height());
    m_content->resize(width, height);
    m_placeholder->setGeometry(0, 0, width, m_placeholder->sizeHint().height());
    for (int i = 0; i < m_order.size(); ++i) {
        IdeaRow *row = m_order.at(i);
        const double y = kPadding + i * IdeaRow::kPitch;
        if (row->place().target() == y && (row->place().running() || row->place().value() == y)) {
            if (!row->place().running())
                placeRow(row);
            continue;
        }
        // The list motion: a spring, or the short ease-out while motion is reduced.
        if (animated && isVisible() && !m_fresh.contains(row))
            row->place().animate(y);
        else
            row->place().jump(y);
        placeRow(row);
    }
}

void IdeaList::resizeEvent(QResizeEvent *)
{
    layOutRows(false);
}

bool IdeaList::eventFilter(QObject *watched, QEvent *e)
{
    // The rows take the viewport's width, which settles after the list's own resize.
    if (watched == m_scroll->viewport() && e->type() == QEvent::Resize)
        layOutRows(false);
    return QWidget::eventFilter(watched, e);
}

void IdeaList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
}

} // namespace tarnu
