#include "Tarnu/Space/IdeaList.h"

#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/TypeRule.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/ContextMenu.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Shared/Links.h"
#include "Tarnu/Shared/Write.h"
#include "Tarnu/Space/IdeaListLogic.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/NewIdeaRow.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Room.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextOption>
#include <QTimer>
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
constexpr qreal kLiftScale = 1.02;
// The spring the dragged row follows the pointer with.
constexpr SpringParams kInteractive {0.18, 0.9};

} // namespace

// ---- IdeaRow --------------------------------------------------------------------------------------

IdeaRow::IdeaRow(const JSON &idea, int number, const Objects &objects, QWidget *parent)
    : QAbstractButton(parent)
    , m_idea(idea)
    , m_number(number)
    , m_objects(objects)
{
    KeyboardFocus::install();
    setFocusPolicy(Qt::StrongFocus);
    // The list sets the geometry: 30 high, a little larger while lifted.
    resize(width(), kHeight);
    m_place.setTolerance(0.1);
    m_shift.setTolerance(0.1);
    m_hoverFade.setOnStep([this] { update(); });
    m_liftFade.setOnStep([this] { update(); });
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
    m_selectFade.animate(selected ? 1 : 0, kSelectSeconds);
    update();
    Accessible::notifySelected(this, selected);
}

void IdeaRow::addAccessibleState(QAccessible::State &state) const
{
    state.selectable = true;
    state.selected = m_selected;
}

void IdeaRow::setLifted(bool lifted)
{
    if (lifted == m_lifted)
        return;
    m_lifted = lifted;
    m_liftFade.animate(lifted ? 1 : 0, kSelectSeconds);
    if (lifted) {
        // The shadow of a lifted row: 45 % of the shadow colour on dark, 12 % on light.
        const Colors &c = Kit::colors();
        m_shadow = new QGraphicsDropShadowEffect(this);
        m_shadow->setBlurRadius(20);
        m_shadow->setOffset(0, 4);
        m_shadow->setColor(Paint::withOpacity(c.block(&ColorScheme::shadow), c.isDark() ? 0.45 : 0.12));
        setGraphicsEffect(m_shadow);
    } else {
        setGraphicsEffect(nullptr);
        m_shadow = nullptr;
    }
    raise();
    update();
}

qreal IdeaRow::scale() const
{
    return m_lifted && !Motion::reduceMotion() ? kLiftScale : 1.0;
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
    // A lifted row is laid out larger and drawn scaled, so it keeps its layout.
    const qreal s = scale();
    p.scale(s, s);
    const qreal w = width() / s;
    const qreal h = height() / s;
    const QRectF all(0, 0, w, h);

    const qreal lift = m_liftFade.value();
    if (m_lifted || lift > 0) {
        Paint::fillContinuous(
            p, all, kRadius, Paint::withOpacity(c.block(&ColorScheme::raised), m_lifted ? 1 : lift));
        p.setPen(QPen(Paint::withOpacity(c.block(&ColorScheme::line), m_lifted ? 1 : lift), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    }
    const qreal select = m_lifted ? 0 : m_selectFade.value();
    const bool focused = m_objects.router && m_objects.router->pane() == Pane::ideas;
    if (select > 0) {
        const qreal strength = focused ? 1.0 : 0.6;
        Paint::fillContinuous(p, all, kRadius, Paint::withOpacity(c.selection(), select * strength));
    }
    const qreal hover = m_lifted ? 0 : m_hoverFade.value() * (1 - select);
    if (hover > 0)
        Paint::fillContinuous(p, all, kRadius, Paint::withOpacity(c.hover(), hover));
    if (KeyboardFocus::shows(this) && focusPolicy() != Qt::NoFocus) {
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
    UserTexts::paintLine(
        p, Paint::mirrored(QRectF(titleX, 0, titleWidth, h), w, rtl), shownTitle(), font, ink, rtl);
}

// ---- IdeaList -------------------------------------------------------------------------------------

namespace {

// The list's header: the overline, the count once loaded, and room for the add button.
class ListHeader final : public QWidget {
public:
    explicit ListHeader(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(IdeaList::kHeaderHeight);
        Kit::follow(this);
    }
    void set(const QString &title, const QString &count, bool arabic)
    {
        if (title == m_title && count == m_count && arabic == m_arabic)
            return;
        m_title = title;
        m_count = count;
        m_arabic = arabic;
        setAccessibleName(count.isEmpty() ? title : title + QStringLiteral(", ") + count);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        //  18─IDEAS─6─12 ……………………… [+]─10     38 high
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const bool rtl = isRightToLeft();
        const qreal w = width();
        const qreal h = height();
        const QColor ink = Kit::color(&ColorScheme::inkFaint);
        const TypeStyle style = typeStyle(TypeScale::overline, std::nullopt, m_arabic);
        const QString title = m_arabic ? m_title : m_title.toUpper();
        QTextOption option(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const qreal titleWidth = QFontMetricsF(style.font).horizontalAdvance(title) + 1;
        qreal x = 18;
        p.setFont(style.font);
        p.setPen(ink);
        p.drawText(Paint::mirrored(QRectF(x, 0, titleWidth, h), w, rtl), title, option);
        x += titleWidth + 6;
        if (!m_count.isEmpty()) {
            const QFont font = Fonts::face(u"Zain-Bold", kNumberSize);
            p.setFont(font);
            QTextOption number(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
            number.setTextDirection(Qt::LeftToRight);
            number.setWrapMode(QTextOption::NoWrap);
            p.drawText(
                Paint::mirrored(QRectF(x, 0, QFontMetricsF(font).horizontalAdvance(m_count) + 1, h), w, rtl),
                m_count, number);
        }
    }

private:
    QString m_title;
    QString m_count;
    bool m_arabic = false;
};

} // namespace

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

    m_header = new ListHeader(this);
    m_header->setObjectName(QStringLiteral("ideaListHeader"));
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(18, 0, 10, 0);
    headerRow->addStretch(1);
    m_addButton = new IconButton(
        QStringLiteral("plus"), QString(), QStringLiteral("⇧⌘N"), 24, false, [this] { requestAdding(true); },
        m_header);
    m_addButton->setObjectName(QStringLiteral("addIdeaButton"));
    headerRow->addWidget(m_addButton, 0, Qt::AlignVCenter);
    column->addWidget(m_header);

    m_filterBox = new QWidget(this);
    auto *filterRow = new QHBoxLayout(m_filterBox);
    filterRow->setContentsMargins(10, 0, 10, 6);
    m_filterField = new TarnuField(
        QString(), QStringLiteral("line.3.horizontal.decrease"), 13, 28, 1, true, FocusLink::none(), [] {},
        m_filterBox);
    m_filterField->setObjectName(QStringLiteral("ideaFilter"));
    filterRow->addWidget(m_filterField);
    connect(m_filterField, &TarnuField::textChanged, this, [this](const QString &text) {
        if (text == m_filter)
            return;
        m_filter = text;
        showSlots();
    });
    m_filterBox->hide();
    column->addWidget(m_filterBox);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The area shows nothing to focus: Tab goes to the rows inside it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget(m_scroll);
    // Readers find the rows as a list, in the order they are drawn.
    Accessible::setRole(m_content, QAccessible::List);
    m_scroll->setWidget(m_content);
    // The scroll area turns its widget's background on; the list paints the canvas itself.
    m_content->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll, 1);

    // Six placeholder rows until the idea list has arrived.
    m_placeholder = new QWidget(m_content);
    auto *bars = new QVBoxLayout(m_placeholder);
    bars->setContentsMargins(kPadding + 10, kPadding, kPadding, kPadding);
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
    m_scrollMotion.setOnStep(
        [this] { m_scroll->verticalScrollBar()->setValue(int(std::lround(m_scrollMotion.value()))); });
    if (m_objects.router)
        connect(m_objects.router, &Router::paneChanged, this, [this] {
            for (IdeaRow *row : std::as_const(m_order))
                if (row->selected())
                    row->update();
        });
    if (m_objects.prefs)
        connect(m_objects.prefs, &Prefs::copyChanged, this, &IdeaList::refreshHeader);
    refreshHeader();
    layOutRows(false);
}

IdeaList::~IdeaList() = default;

void IdeaList::setRoom(const JSON &room)
{
    if (room == m_room)
        return;
    m_room = room;
    refreshHeader();
    refreshFoot();
}

void IdeaList::setIdeas(const QList<JSON> &ideas, bool loaded)
{
    m_ideas = ideas;
    m_loaded = loaded;
    showSlots();
    refreshHeader();
    refreshFoot();
}

void IdeaList::setFilter(const QString &filter)
{
    m_filterField->setText(filter);
}

QString IdeaList::countText() const
{
    if (!m_loaded)
        return QString();
    const Copy copy = m_objects.prefs ? m_objects.prefs->copy() : Copy();
    return copy.number(int(m_ideas.size()));
}

void IdeaList::refreshHeader()
{
    const Copy copy = m_objects.prefs ? m_objects.prefs->copy() : Copy();
    const bool arabic = m_objects.prefs && m_objects.prefs->locale() == QLatin1String("ar");
    static_cast<ListHeader *>(m_header)->set(copy[u"t.commandPalette.groupIdeas"], countText(), arabic);
    m_content->setAccessibleName(copy[u"t.commandPalette.groupIdeas"]);
    m_addButton->setHelp(copy[u"t.space.newIdea"]);
    m_addButton->setVisible(Room::canEdit(m_room));
    m_filterField->setPlaceholder(copy[u"mac.filterIdeas"]);
    m_filterField->setAccessibleName(copy[u"mac.filterIdeas"]);
    // The field shows from seven ideas on; a filter typed meanwhile stays in force without it.
    m_filterBox->setVisible(m_ideas.size() >= IdeaListLogic::kFilterFrom);
}

void IdeaList::showSlots()
{
    const QString query = IdeaListLogic::query(m_filter);
    const QList<IdeaListLogic::Slot> kept = IdeaListLogic::visibleSlots(m_ideas, query);
    m_visible = IdeaListLogic::visibleIds(kept);
    QList<JSON> shown;
    shown.reserve(kept.size());
    for (const IdeaListLogic::Slot &slot : kept)
        shown.append(slot.idea);
    const QList<QWidget *> &rows = m_keyed.update(shown);
    QList<IdeaRow *> order;
    order.reserve(rows.size());
    bool moved = rows.size() != m_order.size();
    for (int i = 0; i < rows.size(); ++i) {
        auto *row = static_cast<IdeaRow *>(rows.at(i));
        // Numbers follow the whole list, so a filtered row keeps its idea's own number.
        row->setNumber(i < kept.size() ? kept.at(i).index + 1 : i + 1);
        if (m_order.size() <= order.size() || m_order.at(order.size()) != row)
            moved = true;
        order.append(row);
    }
    m_order = order;
    // A drag ends when its row leaves the list.
    if (m_dragging && !m_visible.contains(*m_dragging)) {
        m_dragging.reset();
        m_dragY = 0;
        for (IdeaRow *row : std::as_const(m_order)) {
            row->setLifted(false);
            row->shift().jump(0);
        }
    }
    layOutRows(moved);
    m_fresh.clear();
    m_placeholder->setVisible(!m_loaded);
    applySelection();
    if (m_scrollPending) {
        const std::optional<QString> shownId = shownSelection();
        if (shownId && row(*shownId)) {
            m_scrollPending = false;
            scrollToSelection();
        }
    }
}

void IdeaList::refreshFoot()
{
    const bool addRow = !m_adding && m_loaded && Room::canEdit(m_room);
    if (m_adding && !m_newRow) {
        const QPointer<IdeaList> self(this);
        m_newRow = new NewIdeaRow(
            int(m_ideas.size()) + 1, m_room, m_objects,
            [self](const std::optional<QString> &id) {
                if (self && id && self->onSelect)
                    self->onSelect(*id);
            },
            [self] {
                if (self)
                    self->requestAdding(false);
            },
            m_content);
        m_newRow->show();
    } else if (!m_adding && m_newRow) {
        // The row may be closing itself from one of its own handlers.
        m_newRow->hide();
        m_newRow->deleteLater();
        m_newRow = nullptr;
    }
    if (m_newRow) {
        m_newRow->setNumber(int(m_ideas.size()) + 1);
        m_newRow->setRoom(m_room);
    }
    if (addRow && !m_addRow) {
        m_addRow = new AddIdeaRow(
            m_objects, [this] { requestAdding(true); }, m_content);
        m_addRow->show();
    } else if (!addRow && m_addRow) {
        m_addRow->hide();
        m_addRow->deleteLater();
        m_addRow = nullptr;
    }
    layOutRows(false);
}

void IdeaList::setAdding(bool adding)
{
    if (adding == m_adding)
        return;
    m_adding = adding;
    refreshFoot();
    if (m_adding && m_newRow)
        scrollToRow(m_newRow->y(), m_newRow->height());
}

void IdeaList::requestAdding(bool adding)
{
    setAdding(adding);
    if (onAdding)
        onAdding(adding);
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
        // A click never changes the look by itself: the screen's selection decides.
        if (onSelect)
            onSelect(row->ideaId());
        if (m_objects.router)
            m_objects.router->setPane(Pane::ideas);
    });
    row->installEventFilter(this);
    tarnuContextMenu(row, [this, row] { return menuFor(row->ideaId()); });
    // A new row appears at its place; only rows that were there glide.
    m_fresh.insert(row);
    row->place().setOnStep([this, row] { placeRow(row); });
    row->place().setOnFinished([this, row] { placeRow(row); });
    row->shift().setOnStep([this, row] { placeRow(row); });
    row->shift().setOnFinished([this, row] { placeRow(row); });
    row->show();
    return row;
}

MenuItems IdeaList::menuFor(const QString &id) const
{
    int index = -1;
    for (int i = 0; i < m_ideas.size(); ++i)
        if (Idea::id(m_ideas.at(i)) == id) {
            index = i;
            break;
        }
    if (index < 0)
        return {};
    const QPointer<IdeaList> self(const_cast<IdeaList *>(this));
    const JSON room = m_room;
    IdeaListLogic::MenuActions actions;
    actions.setStatus = [self, id](const QString &status) {
        if (self)
            self->setStatus(id, status);
    };
    actions.moveTo = [self, id](int to) {
        if (self && self->onMove)
            self->onMove(id, to);
    };
    actions.copyLink
        = [room, id, objects = m_objects] { copyLink(IdeaListLogic::ideaLink(room, id), objects); };
    actions.remove = [self, id] {
        if (self && self->onDelete)
            self->onDelete(id);
    };
    const Copy copy = m_objects.prefs ? m_objects.prefs->copy() : Copy();
    return IdeaListLogic::menu(m_room, m_ideas.at(index), index, int(m_ideas.size()), copy, actions);
}

void IdeaList::setStatus(const QString &id, const QString &status)
{
    // Nothing changes here: the dot follows when the ideas query brings the new record.
    for (const JSON &idea : std::as_const(m_ideas))
        if (Idea::id(idea) == id) {
            write(m_objects, {QStringLiteral("ideas:setStatus"), IdeaStatus::setStatusArgs(idea, status)});
            return;
        }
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
    return IdeaListLogic::shownSelection(m_selected, m_ideas);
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
    IdeaRow *row = shown ? this->row(*shown) : nullptr;
    if (!row) {
        // A new idea is selected before the list brings it: scroll once it is there.
        m_scrollPending = shown.has_value();
        return;
    }
    const int index = int(m_order.indexOf(row));
    scrollToRow(kPadding + index * IdeaRow::kPitch, IdeaRow::kHeight);
}

void IdeaList::scrollToRow(int y, int height)
{
    // Just far enough to show the row, with the plain 0.14 s ease-out whatever the motion setting.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int top = m_scrollMotion.running() ? int(std::lround(m_scrollMotion.target())) : bar->value();
    const int visible = m_scroll->viewport()->height();
    int to = top;
    if (y < top)
        to = y - kPadding;
    else if (y + height > top + visible)
        to = y + height + kPadding - visible;
    to = std::clamp(to, 0, std::max(0, m_content->height() - visible));
    if (to == bar->value() && !m_scrollMotion.running())
        return;
    if (!isVisible()) {
        bar->setValue(to);
        return;
    }
    m_scrollMotion.jump(bar->value());
    m_scrollMotion.animate(to, kSelectSeconds, Ease::Out, Reduce::Always);
}

// ---- Dragging -------------------------------------------------------------------------------------

void IdeaList::dragChanged(IdeaRow *row, double translation)
{
    const QString id = row->ideaId();
    if (!m_dragging) {
        m_dragging = id;
        row->setLifted(true);
        // The dragged idea is selected on the next turn, once the lifted row is drawn: opening
        // its detail would hold up the lift's first frame.
        m_selectAfterLift = id;
        QTimer::singleShot(0, this, [this] { selectAfterLift(); });
        if (m_objects.router)
            m_objects.router->setPane(Pane::ideas);
    }
    m_dragY = translation;
    applyOffsets();
}

void IdeaList::selectAfterLift()
{
    if (const std::optional<QString> id = std::exchange(m_selectAfterLift, std::nullopt); id && onSelect)
        onSelect(*id);
}

void IdeaList::dragEnded(IdeaRow *row)
{
    selectAfterLift();
    if (!m_dragging)
        return;
    const QString id = *m_dragging;
    const int position = int(m_visible.indexOf(id));
    const int to = position < 0 ? position : IdeaListLogic::target(position, int(m_visible.size()), m_dragY);
    m_dragging.reset();
    m_dragY = 0;
    if (row)
        row->setLifted(false);
    // Every row carries on from where it is drawn now towards its place.
    for (IdeaRow *r : std::as_const(m_order)) {
        r->place().jump(r->place().value() + r->shift().value());
        r->shift().jump(0);
    }
    if (position >= 0 && to != position && onMove)
        onMove(id, to);
    layOutRows(true);
}

void IdeaList::applyOffsets()
{
    // The dragged row's place is looked up once per step, not once per row.
    const int from = m_dragging ? int(m_visible.indexOf(*m_dragging)) : -1;
    const int count = int(m_visible.size());
    for (int i = 0; i < m_order.size(); ++i) {
        IdeaRow *row = m_order.at(i);
        const bool dragged = from == i;
        double off = 0;
        if (from >= 0)
            off = dragged ? m_dragY : IdeaListLogic::offsetOf(i, from, count, m_dragY);
        if (row->shift().target() == off && !dragged)
            continue;
        row->shift().setParams(dragged ? kInteractive : SpringParams {});
        row->shift().animate(off);
    }
}

void IdeaList::placeRow(IdeaRow *row)
{
    const double y = row->place().value() + row->shift().value();
    const qreal w = std::max(0, m_content->width() - kPadding * 2);
    const qreal s = row->scale();
    const qreal h = IdeaRow::kHeight;
    const QRectF box(kPadding - w * (s - 1) / 2, y - h * (s - 1) / 2, w * s, h * s);
    row->setGeometry(box.toRect());
}

void IdeaList::layOutRows(bool animated)
{
    const int width = m_scroll->viewport()->width();
    const int rowsHeight = int(m_order.size()) * IdeaRow::kPitch;
    const int footTop = kPadding + rowsHeight;
    const int foot = (m_newRow || m_addRow) ? IdeaRow::kPitch : 0;
    const int listHeight = footTop + foot + kBottomPadding;
    const int height = m_loaded ? listHeight : std::max(listHeight, m_placeholder->sizeHint().height());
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
    const int rowWidth = std::max(0, width - kPadding * 2);
    if (m_newRow)
        m_newRow->setGeometry(kPadding - NewIdeaRow::kRing, footTop - NewIdeaRow::kRing,
            rowWidth + 2 * NewIdeaRow::kRing, NewIdeaRow::kHeight + 2 * NewIdeaRow::kRing);
    if (m_addRow)
        m_addRow->setGeometry(kPadding, footTop, rowWidth, IdeaRow::kHeight);
    if (m_dragging)
        if (IdeaRow *dragged = row(*m_dragging))
            dragged->raise();
}

void IdeaList::resizeEvent(QResizeEvent *)
{
    layOutRows(false);
}

bool IdeaList::eventFilter(QObject *watched, QEvent *e)
{
    // The rows take the viewport's width, which settles after the list's own resize.
    if (watched == m_scroll->viewport() && e->type() == QEvent::Resize) {
        layOutRows(false);
        return QWidget::eventFilter(watched, e);
    }
    auto *row = qobject_cast<IdeaRow *>(watched);
    if (!row || row->parent() != m_content)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::LeftButton) {
            m_pressed = row;
            m_pressAt = me->globalPosition();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (m_pressed != row || !(me->buttons() & Qt::LeftButton))
            break;
        if (!m_dragging && !IdeaListLogic::dragAllowed(m_room, IdeaListLogic::query(m_filter)))
            break;
        const QPointF moved = me->globalPosition() - m_pressAt;
        if (!m_dragging && std::hypot(moved.x(), moved.y()) < IdeaListLogic::kDragThreshold)
            break;
        dragChanged(row, moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() != Qt::LeftButton)
            break;
        m_pressed = nullptr;
        if (m_dragging && *m_dragging == row->ideaId()) {
            // The drop is not a click.
            row->setDown(false);
            dragEnded(row);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void IdeaList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
}

} // namespace tarnu
