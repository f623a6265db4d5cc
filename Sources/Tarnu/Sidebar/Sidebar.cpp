#include "Tarnu/Sidebar/Sidebar.h"

#include "Tarnu/Chrome/TopBarInsets.h"
#include "Tarnu/Chrome/WindowDragArea.h"
#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/HubPages.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/ToggleMotion.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shared/SpaceMenu.h"
#include "Tarnu/Sidebar/AccountButton.h"
#include "Tarnu/Sidebar/SectionStack.h"
#include "Tarnu/Sidebar/SidebarHeader.h"
#include "Tarnu/Sidebar/SidebarRow.h"
#include "TarnuCore/Records/SpaceCard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnu {

namespace {

QSettings store()
{
    return QSettings(QStringLiteral("Tarnu"), QStringLiteral("Tarnu"));
}

constexpr qreal kSkeletonWidths[] = {120, 90, 140, 100, 110};

QWidget *skeletonRow(int i, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setFixedHeight(28);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    layout->addWidget(new Skeleton({.width = 18, .height = 18, .radius = 5}, row), 0, Qt::AlignVCenter);
    layout->addWidget(
        new Skeleton({.width = kSkeletonWidths[i], .height = 10, .radius = 5}, row), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

// Whether the keyboard is in a text view: a field, a text editor.
bool isTextView(const QWidget *w)
{
    return w
        && (w->inherits("QLineEdit") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit")
            || w->inherits("QAbstractSpinBox"));
}

} // namespace

Sidebar::Sidebar(const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_spaceRows([this](const JSON &card) { return makeSpaceRow(card); },
          [this](QWidget *row, const JSON &card) { refreshSpaceRow(static_cast<SidebarRow *>(row), card); },
          [](const JSON &card) { return SpaceCard::id(card); })
{
    m_pinnedOpen = sectionOpen(kPinnedOpenKey);
    m_spacesOpen = sectionOpen(kSpacesOpenKey);
    // Rings follow how the keyboard came: it is handed on between rows as it came.
    KeyboardFocus::install();
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildStrip(column);

    // The scrolling list: pages, then sections.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take the keyboard; the list around them is no Tab stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(10, 0, 10, 12);
    list->setSpacing(1);
    for (const HubPage &page : hubPages()) {
        if (!page.inSidebar)
            continue;
        const Destination destination = page.destination;
        auto *row = new SidebarRow(
            QString(), {}, std::nullopt, page.shortcut, SidebarRow::symbol(page.symbol),
            [this, destination] { select(destination); }, m_objects.prefs, content);
        list->addWidget(row);
        row->installEventFilter(this);
        m_pages.append({destination.kind(), row});
    }
    m_sections = new SectionStack(content);
    list->addWidget(m_sections);
    list->addStretch(1);
    m_scroll->setWidget(content);
    // Rows are made as the view comes to them.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &Sidebar::followView);
    m_scroll->viewport()->installEventFilter(this);
    // The scroll area turns its widget's background on; the sidebar paints the surface itself.
    content->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // The loading state's pieces, kept until the first overview arrives.
    m_loadingHeader = new SidebarHeader(QString(), SidebarHeader::State::open, {}, nullptr, m_sections);
    m_skeletons = new QWidget(m_sections);
    auto *skeletons = new QVBoxLayout(m_skeletons);
    skeletons->setContentsMargins(0, 0, 0, 0);
    skeletons->setSpacing(1);
    for (int i = 0; i < 5; ++i)
        skeletons->addWidget(skeletonRow(i, m_skeletons));

    m_pinnedHeader = new SidebarHeader(
        QString(), m_pinnedOpen ? SidebarHeader::State::open : SidebarHeader::State::closed,
        [this](bool open) {
            m_pinnedOpen = open;
            setSectionOpen(kPinnedOpenKey, open);
            rebuild(Animate::Yes);
        },
        nullptr, m_sections);
    m_newSpace = new IconButton(QStringLiteral("plus"), QString(), QStringLiteral("⌘N"), {.side = 22},
        [this] { m_objects.router->setModal(Modal::newSpace()); });
    m_spacesHeader = new SidebarHeader(
        QString(), m_spacesOpen ? SidebarHeader::State::open : SidebarHeader::State::closed,
        [this](bool open) {
            m_spacesOpen = open;
            setSectionOpen(kSpacesOpenKey, open);
            rebuild(Animate::Yes);
        },
        m_newSpace, m_sections);
    auto *empty = new QWidget(m_sections);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(10, 4, 10, 4);
    emptyLayout->addWidget(new Txt(QString(), Style::faintCaption, empty));
    m_empty = empty;
    m_skeletons->setFixedHeight(m_skeletons->sizeHint().height());
    for (QWidget *w : {static_cast<QWidget *>(m_loadingHeader), m_skeletons,
             static_cast<QWidget *>(m_pinnedHeader), static_cast<QWidget *>(m_spacesHeader), m_empty})
        w->hide();

    // The account button, under a hairline.
    auto *foot = new QWidget(this);
    foot->setObjectName(QStringLiteral("sidebarFoot"));
    auto *footLayout = new QVBoxLayout(foot);
    footLayout->setContentsMargins(10, 10, 10, 10);
    m_account
        = new AccountButton(m_objects.session, m_objects.router, m_objects.prefs, m_objects.menus, foot);
    footLayout->addWidget(m_account);
    column->addWidget(foot);

    connect(m_objects.hub, &Hub::changed, this, [this] { rebuild(); });
    connect(m_objects.router, &Router::selectionChanged, this, &Sidebar::applySelection);
    connect(m_objects.prefs, &Prefs::copyChanged, this, [this] {
        applyCopy();
        rebuild();
    });
    connect(m_objects.prefs, &Prefs::localeChanged, this, &Sidebar::applyInsets);
    connect(m_objects.windowState, &WindowState::changed, this, &Sidebar::applyInsets);
    connect(m_objects.theme, &Theme::changed, this, qOverload<>(&QWidget::update));
    applyCopy();
    applyInsets();
    rebuild();
}

void Sidebar::buildStrip(QVBoxLayout *column)
{
    // Empty strip space moves the window like a title bar; the window buttons may sit in its
    // leading room.
    auto *strip = new WindowDragArea(this);
    strip->setFixedHeight(kStripHeight);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_stripLeading = new QSpacerItem(10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_stripTrailing = new QSpacerItem(10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addItem(m_stripLeading);
    row->addStretch(1);
    m_collapse = new IconButton(
        QStringLiteral("sidebar.leading"), QString(), QStringLiteral("⌃⌘S"), {.side = 28},
        [this] { ToggleMotion::animated([this] { m_objects.router->setSidebarVisible(false); }); }, strip);
    row->addWidget(m_collapse, 0, Qt::AlignVCenter);
    row->addItem(m_stripTrailing);
    m_strip = strip;
    column->addWidget(strip);
}

void Sidebar::applyInsets()
{
    const TopBarInsets::Insets insets = TopBarInsets::sidebar(*m_objects.prefs, *m_objects.windowState);
    // Spacers sit in layout order, so a right-to-left layout mirrors them with the button.
    m_stripLeading->changeSize(int(insets.leading + 10), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_stripTrailing->changeSize(int(insets.trailing + 10), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_strip->layout()->invalidate();
}

void Sidebar::applyCopy()
{
    const Copy copy = m_objects.prefs->copy();
    m_collapse->setHelp(copy[u"t.shell.collapseSidebar"]);
    m_newSpace->setHelp(copy[u"t.shell.newSpace"]);
    for (const auto &[kind, row] : m_pages) {
        if (const HubPage *page = hubPage(kind))
            row->setTitle(copy[page->titleKey]);
    }
    m_loadingHeader->setTitle(copy[u"t.shell.spaces"]);
    m_pinnedHeader->setTitle(copy[u"t.shell.pinned"]);
    m_spacesHeader->setTitle(copy[u"t.shell.spaces"]);
    static_cast<Txt *>(m_empty->layout()->itemAt(0)->widget())->setText(copy[u"mac.noSpacesTitle"]);
}

void Sidebar::rebuild(Animate animated)
{
    Hub *hub = m_objects.hub;
    m_loading = !hub || !hub->overview() || !hub->overview()->value().has_value();
    const QList<JSON> cards = hub && !m_loading ? hub->cards() : QList<JSON>();

    // The pages' counts.
    for (const auto &[kind, row] : m_pages)
        row->setCount(kind == Destination::Kind::inbox && hub ? hub->unread() : 0);

    // The cards shown, as shownCards picks them, and where each stands: one pass over thousands.
    m_cards = {};
    m_noCards = cards.isEmpty();
    m_cardIndex.clear();
    m_cardIndex.reserve(cards.size());
    for (const JSON &card : cards) {
        const bool pinned = SpaceCard::isPinned(card);
        m_cards.anyPinned = m_cards.anyPinned || pinned;
        if (!(pinned ? m_pinnedOpen : m_spacesOpen))
            continue;
        QList<JSON> &section = pinned ? m_cards.pinned : m_cards.other;
        // A card repeated counts once, where it first appears; the others' places are written
        // below, once the pinned ones are counted.
        const QString id = SpaceCard::id(card);
        if (m_cardIndex.contains(id))
            continue;
        m_cardIndex.insert(id, pinned ? section.size() : -1 - section.size());
        section.append(card);
    }
    for (auto it = m_cardIndex.begin(); it != m_cardIndex.end(); ++it) {
        if (it.value() < 0)
            it.value() = m_cards.pinned.size() - 1 - it.value();
    }
    // A row with the keyboard that leaves hands it to the current row, not to whatever Tab stop
    // comes next.
    QWidget *focused = window()->focusWidget();
    if (!this->rows().contains(focused))
        focused = nullptr;
    const bool ring = focused && TabStops::ringOn(focused);
    // Rows of spaces that are gone, or in a closed section, leave; a row keeps its hover and
    // focus for as long as its space stays on screen.
    fill(animated);
    if (focused && !this->rows().contains(focused))
        takeKeyboard(ring);
}

int Sidebar::rowTop(qsizetype index) const
{
    constexpr int pitch = int(SidebarRow::kHeight) + SectionStack::kSpacing;
    constexpr int header = SidebarHeader::kSpaceAbove + SidebarHeader::kHeight + SectionStack::kSpacing;
    const qsizetype pinned = m_cards.pinned.size();
    const int pinnedTop = m_cards.anyPinned ? header : 0;
    if (index < pinned)
        return pinnedTop + int(index) * pitch;
    return pinnedTop + int(pinned) * pitch + header + int(index - pinned) * pitch;
}

QPair<qsizetype, qsizetype> Sidebar::wantedRange() const
{
    const qsizetype count = m_cards.pinned.size() + m_cards.other.size();
    if (m_loading || count == 0)
        return {0, -1};
    // Before the sidebar is laid out, a tall window's worth.
    const int view
        = isVisible() && m_scroll->viewport()->height() > 0 ? m_scroll->viewport()->height() : 1080;
    // A view's height either side, so that scrolling finds its rows made; the range moves in
    // steps, so that a scroll of a few points makes nothing.
    const int top = m_scroll->verticalScrollBar()->value() - m_sections->y() - view;
    const int bottom = top + 3 * view;
    // The first card whose row reaches below `y`.
    const auto firstBelow = [this, count](int y) {
        qsizetype lo = 0, hi = count;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (rowTop(mid) + int(SidebarRow::kHeight) <= y)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    constexpr qsizetype step = 16;
    const qsizetype first = std::min(count - 1, firstBelow(top) / step * step);
    const qsizetype last = std::min(count - 1, (firstBelow(bottom) / step + 1) * step - 1);
    return {first, last};
}

QWidget *Sidebar::spacer(int index, qsizetype rows)
{
    while (m_spacers.size() <= index) {
        auto *made = new QWidget(m_sections);
        made->hide();
        m_spacers.append(made);
    }
    QWidget *spacer = m_spacers.at(index);
    constexpr int pitch = int(SidebarRow::kHeight) + SectionStack::kSpacing;
    spacer->setFixedHeight(int(rows) * pitch - SectionStack::kSpacing);
    return spacer;
}

void Sidebar::fill(Animate animated)
{
    const qsizetype pinned = m_cards.pinned.size();
    const qsizetype count = pinned + m_cards.other.size();
    const auto cardAt = [&](qsizetype i) -> const JSON & {
        return i < pinned ? m_cards.pinned.at(i) : m_cards.other.at(i - pinned);
    };
    m_made = wantedRange();
    // Besides those in and near the view: the selected space's row (the rows' Tab stop) and the
    // row with the keyboard, wherever they are.
    QList<qsizetype> made;
    for (qsizetype i = m_made.first; i <= m_made.second; ++i)
        made.append(i);
    QList<qsizetype> kept;
    const std::optional<Destination> selection = m_objects.router->selection();
    if (selection && selection->isSpace())
        kept.append(m_cardIndex.value(selection->spaceId(), -1));
    if (const auto at = m_shown.indexOf(window()->focusWidget()); at >= 0 && at < m_spaceRows.keys().size())
        kept.append(m_cardIndex.value(m_spaceRows.keys().at(at), -1));
    for (const qsizetype i : std::as_const(kept)) {
        if (i >= 0 && i < count && (i < m_made.first || i > m_made.second) && !made.contains(i))
            made.append(i);
    }
    std::sort(made.begin(), made.end());
    QList<JSON> madeCards;
    madeCards.reserve(made.size());
    for (const qsizetype i : std::as_const(made))
        madeCards.append(cardAt(i));
    const QList<QWidget *> rows = m_spaceRows.update(madeCards);

    // Each section: its header, then its rows, a spacer for each run of cards without one.
    QList<QWidget *> items;
    int spacers = 0;
    qsizetype next = 0; // the next of `made`
    const auto section = [&](qsizetype from, qsizetype to) {
        qsizetype i = from;
        while (i < to) {
            if (next < made.size() && made.at(next) == i) {
                items << rows.at(next++);
                ++i;
                continue;
            }
            const qsizetype end = next < made.size() ? std::min(to, made.at(next)) : to;
            items << spacer(spacers++, end - i);
            i = end;
        }
    };
    if (m_loading)
        items << m_loadingHeader << m_skeletons;
    if (!m_loading && m_cards.anyPinned) {
        items << m_pinnedHeader;
        section(0, pinned);
    }
    if (!m_loading) {
        items << m_spacesHeader;
        section(pinned, count);
    }
    if (!m_loading && m_noCards && m_spacesOpen)
        items << m_empty;
    m_sections->setItems(items, animated);

    m_shown.clear();
    for (QWidget *row : rows)
        m_shown.append(static_cast<SidebarRow *>(row));
    applyTabOrder(items);
    applySelection();
}

void Sidebar::followView()
{
    if (wantedRange() != m_made)
        fill();
}

void Sidebar::applyTabOrder(const QList<QWidget *> &items)
{
    // Rows made by a live update would otherwise come last, after the account button.
    QList<QWidget *> chain {m_collapse};
    for (const auto &page : m_pages)
        chain.append(page.second);
    for (QWidget *item : items) {
        if (auto *header = qobject_cast<SidebarHeader *>(item)) {
            chain.append(header->toggleButton());
            if (header->trailing())
                chain.append(header->trailing());
        } else if (qobject_cast<SidebarRow *>(item)) {
            chain.append(item);
        }
    }
    chain.append(m_account);
    // Only what is out of place is moved: each move walks the window's focus chain.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (chain.at(i - 1)->nextInFocusChain() != chain.at(i))
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
}

void Sidebar::refreshSpaceRow(SidebarRow *row, const JSON &card)
{
    const QString topic = SpaceCard::topic(card);
    if (topic != row->title()) {
        row->setTitle(topic);
        row->setLeading(SidebarRow::glyph(topic));
    }
    row->setUnread(SpaceCard::hasUnread(card));
}

SidebarRow *Sidebar::makeSpaceRow(const JSON &card)
{
    const QString id = SpaceCard::id(card);
    const Destination destination = Destination::space(id);
    auto *row = new SidebarRow(
        SpaceCard::topic(card), {.unread = SpaceCard::hasUnread(card)}, std::nullopt, std::nullopt,
        SidebarRow::glyph(SpaceCard::topic(card)), [this, destination] { select(destination); },
        m_objects.prefs, m_sections);
    row->hide();
    row->installEventFilter(this);
    // Built at the click from the card of that moment.
    tarnuContextMenu(row, [this, id] { return spaceMenuItems(m_spaceRows.record(id), m_objects); });
    return row;
}

void Sidebar::applySelection()
{
    const std::optional<Destination> selection = m_objects.router->selection();
    // A space selected out of view gets its row first: it is the rows' Tab stop.
    if (selection && selection->isSpace() && !spaceRow(selection->spaceId())
        && m_cardIndex.contains(selection->spaceId())) {
        fill();
        return;
    }
    for (const auto &[kind, row] : m_pages)
        row->setSelected(selection && !selection->isSpace() && selection->kind() == kind);
    SidebarRow *selectedRow = nullptr;
    for (const auto &[kind, row] : m_pages) {
        if (row->selected())
            selectedRow = row;
    }
    const QString selectedId = selection && selection->isSpace() ? selection->spaceId() : QString();
    for (int i = 0; i < m_shown.size(); ++i) {
        const bool selected = !selectedId.isNull() && m_spaceRows.keys().at(i) == selectedId;
        m_shown.at(i)->setSelected(selected);
        if (selected)
            selectedRow = m_shown.at(i);
    }
    // The rows are one Tab stop, the selected row (today's while the selection has none): while
    // the keyboard is on a row it moves with the selection (the arrow keys step the selection),
    // so Return opens the row that is shown selected.
    TabStops::rove(rows(), selectedRow ? selectedRow : m_pages.value(0).second, Qt::TabFocus, Qt::NoFocus);
}

QList<QWidget *> Sidebar::rows() const
{
    QList<QWidget *> out;
    for (const auto &page : m_pages)
        out << page.second;
    for (SidebarRow *row : m_shown)
        out << row;
    return out;
}

SidebarRow *Sidebar::currentRow() const
{
    for (QWidget *row : rows())
        if (row->focusPolicy() == Qt::TabFocus)
            return static_cast<SidebarRow *>(row);
    return nullptr;
}

bool Sidebar::hasKeyboard() const
{
    return rows().contains(window()->focusWidget());
}

void Sidebar::takeKeyboard(bool ring)
{
    TabStops::give(currentRow(), ring);
}

bool Sidebar::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_scroll->viewport()) {
        if (e->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, &Sidebar::followView, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, e);
    }
    // The keyboard that comes to the rows by Tab brings the arrow keys with it.
    if (e->type() == QEvent::FocusIn && qobject_cast<SidebarRow *>(watched)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            && m_objects.router->pane() != Pane::sidebar)
            m_objects.router->setPane(Pane::sidebar);
    }
    return QWidget::eventFilter(watched, e);
}

void Sidebar::select(const Destination &destination)
{
    // Ends the editing in any field first.
    if (QWidget *focus = QApplication::focusWidget(); isTextView(focus))
        focus->clearFocus();
    // A row's click is shown with the toggle motion (the content cross-fades).
    ToggleMotion::animated([&] { m_objects.router->go(destination); });
    if (!destination.isSpace())
        m_objects.router->setPane(Pane::sidebar);
}

SidebarRow *Sidebar::spaceRow(const QString &id) const
{
    return static_cast<SidebarRow *>(m_spaceRows.row(id));
}

bool Sidebar::sectionOpen(const char *key)
{
    const QVariant value = store().value(QString::fromLatin1(key));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // The settings file keeps Booleans as the words "true" and "false".
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"false")
            return false;
    }
    return true;
}

void Sidebar::setSectionOpen(const char *key, bool open)
{
    QSettings settings = store();
    settings.setValue(QString::fromLatin1(key), open);
}

Sidebar::ShownCards Sidebar::shownCards(const QList<JSON> &cards, bool pinnedOpen, bool spacesOpen)
{
    ShownCards shown;
    QSet<QString> seen;
    for (const JSON &card : cards) {
        const bool pinned = SpaceCard::isPinned(card);
        shown.anyPinned = shown.anyPinned || pinned;
        if (!(pinned ? pinnedOpen : spacesOpen))
            continue;
        const QString id = SpaceCard::id(card);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        (pinned ? shown.pinned : shown.other).append(card);
    }
    return shown;
}

QList<Destination> Sidebar::order(const QList<JSON> &cards, bool pinnedOpen, bool spacesOpen)
{
    QList<Destination> result {Destination::today(), Destination::inbox(), Destination::actions()};
    const ShownCards shown = shownCards(cards, pinnedOpen, spacesOpen);
    for (const QList<JSON> *section : {&shown.pinned, &shown.other}) {
        for (const JSON &card : *section)
            result.append(Destination::space(SpaceCard::id(card)));
    }
    return result;
}

QList<Destination> Sidebar::order(const Hub &hub)
{
    return order(hub.cards(), sectionOpen(kPinnedOpenKey), sectionOpen(kSpacesOpenKey));
}

void Sidebar::paintEvent(QPaintEvent *)
{
    //  surface everywhere; a 1-point `line` along the top of the account button's foot
    QPainter p(this);
    const Colors &c = Kit::colors();
    p.fillRect(rect(), c.block(&ColorScheme::surface));
    if (const QWidget *foot = findChild<QWidget *>(QStringLiteral("sidebarFoot"), Qt::FindDirectChildrenOnly))
        p.fillRect(QRect(0, foot->y(), width(), 1), c.block(&ColorScheme::line));
}

} // namespace tarnu
