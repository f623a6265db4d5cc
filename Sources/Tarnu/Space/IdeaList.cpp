#include "Tarnu/Space/IdeaList.h"

#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Shared/Links.h"
#include "Tarnu/Shared/Write.h"
#include "Tarnu/Space/IdeaListHeader.h"
#include "Tarnu/Space/IdeaListLogic.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "Tarnu/Space/NewIdeaRow.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Room.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarnu {

namespace {

constexpr qreal kPlaceholderWidths[] = {170, 130, 190, 150, 120, 160};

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

    m_header = new IdeaListHeader(this);
    m_header->setObjectName(QStringLiteral("ideaListHeader"));
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(18, 0, 10, 0);
    headerRow->addStretch(1);
    m_addButton = new IconButton(
        QStringLiteral("plus"), QString(), QStringLiteral("⇧⌘N"), {.side = 24},
        [this] { requestAdding(true); }, m_header);
    m_addButton->setObjectName(QStringLiteral("addIdeaButton"));
    headerRow->addWidget(m_addButton, 0, Qt::AlignVCenter);
    column->addWidget(m_header);

    m_filterBox = new QWidget(this);
    auto *filterRow = new QHBoxLayout(m_filterBox);
    filterRow->setContentsMargins(10, 0, 10, 6);
    m_filterField = new TarnuField(
        QString(),
        {.symbol = QStringLiteral("line.3.horizontal.decrease"),
            .style = Style::fieldCompact,
            .height = 28,
            .clearable = true},
        FocusLink::none(), [] {}, m_filterBox);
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
    // Rows are made as the view comes to them.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &IdeaList::followView);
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
        line->addWidget(new Skeleton({.width = width, .height = 11, .radius = 5}, row), 0, Qt::AlignVCenter);
        line->addStretch(1);
        bars->addWidget(row);
    }
    m_placeholder->adjustSize();
    Kit::follow(this, [this] { layOutRows(Animate::No); });
    m_scrollMotion.setOnStep(
        [this] { m_scroll->verticalScrollBar()->setValue(int(std::lround(m_scrollMotion.value()))); });
    connect(m_objects.router, &Router::paneChanged, this, [this] {
        for (IdeaRow *row : std::as_const(m_order))
            if (row->selected())
                row->update();
    });
    connect(m_objects.prefs, &Prefs::copyChanged, this, &IdeaList::refreshHeader);
    refreshHeader();
    layOutRows(Animate::No);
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

bool IdeaList::filterShown() const
{
    return m_ideas.size() >= IdeaListLogic::kFilterFrom;
}

QString IdeaList::query() const
{
    // The field shows from seven ideas on. A filter the user can no longer see narrows nothing:
    // ideas would vanish with no cause in sight and no field to clear. Its text stays, and
    // filters again when the field comes back.
    return filterShown() ? IdeaListLogic::query(m_filter) : QString();
}

void IdeaList::setFilter(const QString &filter)
{
    m_filterField->setText(filter);
}

QString IdeaList::countText() const
{
    if (!m_loaded)
        return QString();
    const Copy copy = m_objects.prefs->copy();
    return copy.number(int(m_ideas.size()));
}

void IdeaList::refreshHeader()
{
    const Copy copy = m_objects.prefs->copy();
    const bool arabic = m_objects.prefs->locale() == QLatin1String("ar");
    static_cast<IdeaListHeader *>(m_header)->set(copy[u"t.commandPalette.groupIdeas"], countText(), arabic);
    m_content->setAccessibleName(copy[u"t.commandPalette.groupIdeas"]);
    m_addButton->setHelp(copy[u"t.space.newIdea"]);
    m_addButton->setVisible(Room::canEdit(m_room));
    m_filterField->setPlaceholder(copy[u"mac.filterIdeas"]);
    m_filterField->setAccessibleName(copy[u"mac.filterIdeas"]);
    m_filterBox->setVisible(filterShown());
}

void IdeaList::showSlots()
{
    // A row let go while the rows are placed may have had the keyboard, and the keyboard moving
    // away from it may ask for the rows again: that asks for one more pass once this one is
    // through, never for a pass inside it.
    if (m_showingSlots) {
        m_showSlotsAgain = true;
        return;
    }
    m_showingSlots = true;
    // A few passes at most: each one settles what the one before set off.
    for (int pass = 0; pass < 3; ++pass) {
        m_showSlotsAgain = false;
        showSlotsPass();
        if (!m_showSlotsAgain)
            break;
    }
    m_showingSlots = false;
}

void IdeaList::showSlotsPass()
{
    // A row with the keyboard that leaves (its idea removed by someone else) hands the keyboard
    // to the current row, not to whatever Tab stop comes next.
    auto *focused = qobject_cast<IdeaRow *>(window()->focusWidget());
    if (focused && !m_order.contains(focused))
        focused = nullptr;
    const bool ring = focused && TabStops::ringOn(focused);
    const QString query = this->query();
    const QList<IdeaListLogic::Slot> kept = IdeaListLogic::visibleSlots(m_ideas, query);
    m_visible = IdeaListLogic::visibleIds(kept);
    // Rows for the places in and near the view, and wherever they are for the idea shown selected
    // (the list's Tab stop), the row with the keyboard, the pressed row and a dragged one.
    m_made = wantedRange();
    QList<qsizetype> places;
    for (qsizetype i = m_made.first; i <= m_made.second; ++i)
        places.append(i);
    const std::optional<QString> selection = shownSelection();
    for (const std::optional<QString> &id :
        {selection, focused ? std::optional(focused->ideaId()) : std::nullopt,
            m_pressed ? std::optional(m_pressed->ideaId()) : std::nullopt, m_dragging}) {
        const qsizetype at = id ? m_visible.indexOf(*id) : -1;
        if (at >= 0 && (at < m_made.first || at > m_made.second) && !places.contains(at))
            places.append(at);
    }
    std::sort(places.begin(), places.end());
    QList<JSON> shown;
    shown.reserve(places.size());
    for (const qsizetype at : std::as_const(places))
        shown.append(kept.at(at).idea);
    // Where each row stood, to tell whether any moved.
    QHash<IdeaRow *, qsizetype> was;
    was.reserve(m_order.size());
    for (qsizetype i = 0; i < m_order.size(); ++i)
        was.insert(m_order.at(i), m_places.value(i, -1));
    const QList<QWidget *> &rows = m_keyed.update(shown);
    QList<IdeaRow *> order;
    order.reserve(rows.size());
    bool moved = kept.size() != m_shownCount;
    m_shownCount = kept.size();
    for (int i = 0; i < rows.size(); ++i) {
        auto *row = static_cast<IdeaRow *>(rows.at(i));
        const qsizetype at = places.at(i);
        // Numbers follow the whole list, so a filtered row keeps its idea's own number.
        row->setNumber(kept.at(at).index + 1);
        if (const auto before = was.constFind(row); before != was.cend() && *before != at)
            moved = true;
        order.append(row);
    }
    m_order = order;
    m_places = places;
    // A drag ends when its row leaves the list.
    if (m_dragging && !m_visible.contains(*m_dragging)) {
        m_dragging.reset();
        m_dragY = 0;
        for (IdeaRow *row : std::as_const(m_order)) {
            row->setLifted(false);
            row->shift().jump(0);
        }
    }
    layOutRows(moved ? Animate::Yes : Animate::No);
    m_fresh.clear();
    m_placeholder->setVisible(!m_loaded);
    applyTabOrder();
    applySelection();
    if (focused && !m_order.contains(focused)) {
        if (IdeaRow *current = currentRow()) {
            // The idea the detail shows now becomes the selection, so that the row with the
            // keyboard is the selected one.
            const std::optional<QString> shown = shownSelection();
            if ((!shown || row(*shown) != current) && onSelect)
                onSelect(current->ideaId());
            TabStops::give(currentRow(), ring);
        } else if (QWidget *foot = m_newRow ? static_cast<QWidget *>(m_newRow->field()) : m_addRow) {
            TabStops::give(foot, ring);
        }
    } else if (moved && hasKeyboard()) {
        // A moved row keeps the keyboard, in view.
        scrollToSelection();
    }
    if (m_scrollPending) {
        const std::optional<QString> shownId = shownSelection();
        if (shownId && row(*shownId)) {
            m_scrollPending = false;
            scrollToSelection();
        }
    }
    keepKeyboardWish();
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
    layOutRows(Animate::No);
    applyTabOrder();
    keepKeyboardWish();
}

QWidget *IdeaList::chainAnchor() const
{
    // The last stop of the header, when it has one: the add button, then the filter field.
    QWidget *anchor = nullptr;
    if (!m_addButton->isHidden())
        anchor = m_addButton;
    if (!m_filterBox->isHidden()) {
        anchor = m_filterField->editor();
        if (QWidget *clear = m_filterField->clearButton(); clear && !clear->isHidden())
            anchor = clear;
    }
    if (anchor || !m_stopRow || m_stopRow->isHidden())
        return anchor;
    // Without one, the stop before the row that was the list's stop: Tab presses put that row
    // right after it.
    const auto ours = [this](QWidget *w) {
        return m_order.contains(w) || w == m_addRow || (m_newRow && m_newRow->isAncestorOf(w));
    };
    for (QWidget *w = m_stopRow->previousInFocusChain(); w && w != m_stopRow; w = w->previousInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus && !ours(w))
            return w;
    }
    return nullptr;
}

void IdeaList::applyTabOrder()
{
    // Anchored at a stop that stands where the list reads: Tab and Shift+Tab put the window's stops
    // in order and leave what is no stop where it stood (the filter field while it is hidden, the
    // rows other than the current one), so a row chained after those would follow them out of
    // the list's place, and the list out of the Tab cycle.
    QList<QWidget *> chain;
    if (QWidget *anchor = chainAnchor())
        chain << anchor;
    for (IdeaRow *r : std::as_const(m_order))
        chain << r;
    if (m_newRow)
        chain << m_newRow->field();
    if (m_addRow)
        chain << m_addRow;
    // Only what is out of place is moved: each move walks the window's focus chain.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (chain.at(i - 1)->nextInFocusChain() != chain.at(i))
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
    m_stopRow = currentRow();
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
    auto *row = new IdeaRow(idea, m_objects, m_content);
    ++m_rowsMade;
    connect(row, &QAbstractButton::clicked, this, [this, row] {
        // A click never changes the look by itself: the screen's selection decides.
        if (onSelect)
            onSelect(row->ideaId());
        m_objects.router->setPane(Pane::ideas);
        // A reader's Press gives the row the keyboard as a click does.
        if (!row->hasFocus() && row->isVisible())
            row->setFocus(Qt::OtherFocusReason);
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
    const Copy copy = m_objects.prefs->copy();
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
    // A selection out of view gets its row first: it is the list's Tab stop.
    if (const std::optional<QString> shown = shownSelection();
        shown && !row(*shown) && m_visible.contains(*shown))
        showSlots();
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
    applyKeyboard();
}

IdeaRow *IdeaList::currentRow() const
{
    const std::optional<QString> shown = shownSelection();
    if (IdeaRow *selected = shown ? row(*shown) : nullptr; selected && m_order.contains(selected))
        return selected;
    return m_order.isEmpty() ? nullptr : m_order.first();
}

bool IdeaList::hasKeyboard() const
{
    auto *focused = qobject_cast<IdeaRow *>(window()->focusWidget());
    return focused && m_order.contains(focused);
}

void IdeaList::applyKeyboard()
{
    const QList<QWidget *> rows(m_order.cbegin(), m_order.cend());
    TabStops::rove(rows, currentRow(), Qt::StrongFocus, Qt::ClickFocus);
    // A row that becomes the stop may be one that Tab presses left behind.
    if (currentRow() != m_stopRow)
        applyTabOrder();
}

void IdeaList::takeKeyboard(bool ring)
{
    m_keyboardWanted = true;
    m_keyboardWantedRing = ring;
    m_keyboardWantedFrom = window()->focusWidget();
    keepKeyboardWish();
}

void IdeaList::keepKeyboardWish()
{
    if (!m_keyboardWanted)
        return;
    // Someone put the keyboard elsewhere meanwhile: that wins.
    QWidget *focus = window()->focusWidget();
    if (focus && focus != m_keyboardWantedFrom) {
        m_keyboardWanted = false;
        return;
    }
    QWidget *target = currentRow();
    if (!target && m_loaded)
        target = m_newRow ? static_cast<QWidget *>(m_newRow->field()) : m_addRow;
    if (!target) {
        // An empty list that offers nothing to focus (no rows, and no right to add one): nothing
        // to wait for. Until the room has come the add row may still be on its way, and it comes
        // after the rows it follows.
        if (m_loaded && !m_room.isNull() && !Room::canEdit(m_room))
            m_keyboardWanted = false;
        return;
    }
    m_keyboardWanted = false;
    TabStops::give(target, m_keyboardWantedRing);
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
    const int index = int(m_visible.indexOf(*shown));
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
    m_scrollMotion.animate(to, IdeaRow::kSelectSeconds, Ease::Out, Reduce::Always);
}

// ---- Layout ---------------------------------------------------------------------------------------

QPair<qsizetype, qsizetype> IdeaList::rangeAround(int margin) const
{
    const qsizetype count = m_visible.size();
    if (count == 0)
        return {0, -1};
    // Before the list is laid out, as much as its window could show, else a tall window's worth.
    int view = isVisible() ? m_scroll->viewport()->height() : 0;
    if (view <= 0)
        view = window()->isVisible() && window()->height() > 0 ? window()->height() : 1080;
    const int top = std::max(0, m_scroll->verticalScrollBar()->value() - kPadding);
    const qsizetype first = std::clamp<qsizetype>(top / IdeaRow::kPitch - margin, 0, count - 1);
    const qsizetype last = std::clamp<qsizetype>((top + view - 1) / IdeaRow::kPitch + margin, 0, count - 1);
    return {first, last};
}

QPair<qsizetype, qsizetype> IdeaList::wantedRange() const
{
    return rangeAround(kMadeMargin);
}

void IdeaList::followView()
{
    // The rows are made again once the view comes near the edge of those made, not at every
    // point it scrolls.
    const QPair<qsizetype, qsizetype> near = rangeAround(kMadeLeast);
    if (near.first < m_made.first || near.second > m_made.second)
        showSlots();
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

void IdeaList::layOutRows(Animate animated)
{
    const int width = m_scroll->viewport()->width();
    const int rowsHeight = int(m_visible.size()) * IdeaRow::kPitch;
    const int footTop = kPadding + rowsHeight;
    const int foot = (m_newRow || m_addRow) ? IdeaRow::kPitch : 0;
    const int listHeight = footTop + foot + kBottomPadding;
    const int height = m_loaded ? listHeight : std::max(listHeight, m_placeholder->sizeHint().height());
    m_content->resize(width, height);
    m_placeholder->setGeometry(0, 0, width, m_placeholder->sizeHint().height());
    // Every number reads whole, in one column: the rows share the box of the list's highest.
    const qreal numbers = IdeaRow::numberWidth(int(m_ideas.size()) + (m_newRow ? 1 : 0));
    for (int i = 0; i < m_order.size(); ++i) {
        IdeaRow *row = m_order.at(i);
        row->setNumberWidth(numbers);
        const double y = kPadding + m_places.value(i, i) * IdeaRow::kPitch;
        if (row->place().target() == y && (row->place().running() || row->place().value() == y)) {
            if (!row->place().running())
                placeRow(row);
            continue;
        }
        // The list motion: a spring, or the short ease-out while motion is reduced.
        if (animated == Animate::Yes && isVisible() && !m_fresh.contains(row))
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
    layOutRows(Animate::No);
}

void IdeaList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
}

} // namespace tarnu
