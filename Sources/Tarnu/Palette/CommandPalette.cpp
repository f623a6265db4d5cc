/*
 * Builds and runs the command palette widget: a query row, a scrolled list and a footer stacked
 * inside a card painted with two shadows, with room around the card kept for the wider shadow.
 * Edits to the field feed PaletteSearch and rebuild the list with the highlight sent back to the
 * first row, while signals from the search results, hub, router, preferences and theme rebuild it
 * and keep the highlighted entry by id. Keys routed at palette level move the highlight with
 * wrap-around and run the highlighted entry. Running closes the modal first and defers the entry's
 * action to the next turn of the event loop. Entries are never stored here: each call to entries()
 * builds them again from the current sources.
 */
#include "Tarnu/Palette/CommandPalette.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/SymbolView.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/KeyMonitor.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Palette/Entries.h"
#include "Tarnu/Palette/Matching.h"
#include "Tarnu/Palette/PaletteChrome.h"
#include "Tarnu/Palette/PaletteList.h"
#include "Tarnu/Palette/PaletteSearch.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

namespace {

constexpr int kQueryInset = 16;
constexpr int kQuerySpacing = 10;
constexpr qreal kMagnifierSize = 15;
// The wide shadow's blur and downward drop; shadowMargins derives the widget's margins from both,
// so changing either moves the card within the widget.
constexpr qreal kWideBlur = 44;
constexpr qreal kWideOffset = 20;

} // namespace

CommandPalette::CommandPalette(const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Readers meet the palette as what it is: a dialog over the window, named by its title.
    Accessible::setWidgetRole(this, QAccessible::Dialog);
    // The widget is the card's kWidth plus the side margins, so the card itself stays kWidth wide
    // whatever the shadow needs.
    const QMargins margins = shadowMargins();
    setFixedWidth(kWidth + margins.left() + margins.right());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *outer = new QVBoxLayout(this);
    // The layout's margins are the shadow margins, so the children are laid out exactly over
    // cardRect().
    outer->setContentsMargins(margins);
    outer->setSpacing(0);

    auto *queryRow = new QWidget(this);
    queryRow->setFixedHeight(kQueryHeight);
    auto *row = new QHBoxLayout(queryRow);
    row->setContentsMargins(kQueryInset, 0, kQueryInset, 0);
    row->setSpacing(kQuerySpacing);
    row->addWidget(new SymbolView(QStringLiteral("magnifyingglass"),
        {.size = kMagnifierSize, .color = &ColorScheme::inkMuted, .weight = Symbols::Weight::Medium},
        queryRow));
    m_field = new PaletteQueryField(queryRow);
    row->addWidget(m_field, 1);
    m_clear = new FieldClearButton(Style::paletteClear, queryRow);
    // Hidden without animation at first, since the query starts empty; queryEdited shows it once
    // there is text.
    m_clear->appear(false, Animate::No);
    row->addWidget(m_clear);
    outer->addWidget(queryRow);
    outer->addWidget(new PaletteRule(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is hidden but still holds the scroll position that m_scrollMotion writes
    // and scrollToSelected reads.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The scroll area may take any height from 0 up to kListHeight.
    m_scroll->setMaximumHeight(kListHeight);
    m_scroll->setMinimumHeight(0);
    // The scroll area never takes focus, so the keyboard stays with the query field.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_list = new PaletteList(m_scroll);
    m_scroll->setWidget(m_list);
    // The scroll area fills its widget's background by default; the card shows through instead.
    m_list->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);
    outer->addWidget(new PaletteRule(this));

    m_footer = new PaletteFooter(m_objects.prefs, this);
    m_footer->setFixedHeight(kFooterHeight);
    outer->addWidget(m_footer);

    m_search = new PaletteSearch(m_objects.backend, m_objects.clock, this);

    // Each tween step writes the rounded animated value into the hidden scroll bar; for example,
    // 41.6 scrolls to 42.
    m_scrollMotion.setOnStep(
        [this] { m_scroll->verticalScrollBar()->setValue(int(std::lround(m_scrollMotion.value()))); });

    // Hovering a row highlights it through select, which also scrolls it into view.
    m_list->setOnHover([this](int index) { select(index); });
    // Clicks run the entry as the list currently shows it; an index outside that list is ignored.
    m_list->setOnClick([this](int index) {
        const QList<Entry> &shown = m_list->entries();
        if (index >= 0 && index < shown.size())
            run(shown.at(index));
    });

    connect(m_field, &QLineEdit::textChanged, this, &CommandPalette::queryEdited);
    // Clearing the field emits textChanged, so queryEdited hides the button and resets the list;
    // focus goes back to the field for more typing.
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_field->clear();
        m_field->setFocus(Qt::OtherFocusReason);
    });
    // A change to search results, cards, the current destination, copy or locale rebuilds the list
    // while keeping the highlight on its entry.
    connect(m_search->results(), &Live::valueChanged, this, &CommandPalette::refresh);
    connect(m_objects.hub, &Hub::changed, this, &CommandPalette::refresh);
    connect(m_objects.router, &Router::currentChanged, this, &CommandPalette::refresh);
    connect(m_objects.prefs, &Prefs::copyChanged, this, &CommandPalette::refresh);
    connect(m_objects.prefs, &Prefs::localeChanged, this, &CommandPalette::refresh);
    // A theme change also repaints the card, whose colours and shadow opacities depend on
    // darkness, and rebuilds the entries, since the theme action's title and symbol depend on it.
    connect(m_objects.theme, &Theme::changed, this, [this] {
        refresh();
        update();
    });

    // Keys reach handleKey at the palette's level; returning true marks the key as used.
    onKeyDown(
        this, [this](QKeyEvent *event) { return handleKey(event); }, KeyRouter::Level::Palette);

    // The search starts keyed by the empty query, which asks nothing.
    m_search->setQuery(QString());
    refresh();
}

CommandPalette::~CommandPalette() = default;

QList<CommandPalette::Entry> CommandPalette::entries() const
{
    // Gathers the sources afresh on each call; palette::entries trims and folds the raw query
    // itself.
    const palette::Sources sources {.router = m_objects.router,
        .spaceCommands = m_objects.spaceCommands,
        .prefs = m_objects.prefs,
        .cards = m_objects.hub->cards(),
        .results = m_search->results()->value(),
        .dark = m_objects.theme->isDark()};
    return palette::entries(query(), sources);
}

QString CommandPalette::query() const
{
    return m_field->text();
}

void CommandPalette::setQuery(const QString &text)
{
    m_field->setText(text);
}

void CommandPalette::queryEdited()
{
    const QString text = m_field->text();
    m_search->setQuery(text);
    // A lone space counts: the field can be cleared of it.
    m_clear->appear(!text.isEmpty());
    // showEntries(false) drops the old highlight's id; select(0) then moves it to the first row,
    // though if m_selected is already 0, select returns early and does not scroll.
    showEntries(false);
    // Any edit, even one of white space only, highlights the first entry again.
    select(0);
}

void CommandPalette::refresh()
{
    showEntries(true);
}

void CommandPalette::showEntries(bool keepSelection)
{
    const Copy &copy = m_objects.prefs->copy();
    const QString q = palette::trimmed(query());
    // The placeholder differs while a space is open, that is, while the router has a current
    // space.
    m_field->setPlaceholderText(m_objects.router->current() ? copy[u"t.commandPalette.placeholderInSpace"]
                                                            : copy[u"t.commandPalette.placeholder"]);
    // Readers do not speak a placeholder as a name.
    m_field->setAccessibleName(m_field->placeholderText());
    m_clear->setAccessibleName(copy[u"mac.a11y.clearQuery"]);
    m_list->setAccessibleName(copy[u"t.commandPalette.title"]);
    setAccessibleName(copy[u"t.commandPalette.title"]);
    PaletteList::State state;
    // Loading shows while the trimmed query is long enough to search but the search has no value
    // yet.
    state.loading = palette::characterCount(q) >= palette::kMinSearchLength && !m_search->results()->value();
    state.emptyText
        = Copy::fill(copy[u"t.commandPalette.noResults"], {{QStringLiteral("query"), UserTexts::isolate(q)}});
    // The highlighted entry stays highlighted wherever the new list puts it; one that left
    // leaves its place highlighted.
    const QList<Entry> &before = m_list->entries();
    const QString selectedId = keepSelection && m_selected >= 0 && m_selected < before.size()
        ? before.at(m_selected).id
        : QString();
    m_list->setEntries(entries(), state);
    // If no entry in the new list has that id, m_selected keeps its old index, even one past the
    // new list's end.
    if (!selectedId.isEmpty()) {
        const QList<Entry> &after = m_list->entries();
        for (int i = 0; i < after.size(); ++i) {
            if (after.at(i).id == selectedId) {
                m_selected = i;
                break;
            }
        }
    }
    m_list->setSelected(m_selected);
}

void CommandPalette::select(int index)
{
    // Returning early on the same index keeps repeated hover events over one row from restarting
    // the scroll tween.
    if (index == m_selected)
        return;
    m_selected = index;
    m_list->setSelected(index);
    scrollToSelected();
}

void CommandPalette::scrollToSelected()
{
    const QRectF row = m_list->rowRect(m_selected);
    // An empty rect, as for an index with no row, leaves the scroll where it is.
    if (row.isEmpty())
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // While a scroll is running, its target counts as the top, so quick repeated moves build on
    // where the scroll is heading rather than where it is now.
    const qreal top = m_scrollMotion.running() ? m_scrollMotion.target() : bar->value();
    const qreal visible = m_scroll->viewport()->height();
    qreal target = top;
    // Only as much scroll as needed: with top 0 and 380 visible, a row spanning 400 to 440 gives
    // target 440 - 380 = 60.
    if (row.top() < top)
        target = row.top();
    else if (row.bottom() > top + visible)
        target = row.bottom() - visible;
    target = std::clamp<qreal>(target, bar->minimum(), bar->maximum());
    if (target == top)
        return;
    // The tween starts from the bar's present value, so an interrupted scroll carries on from
    // where it is.
    m_scrollMotion.start(bar->value(), target, Tokens::Duration::fast, Ease::Out);
}

bool CommandPalette::handleKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter runs the entry at m_selected in a freshly built list, not in the list as shown.
        const QList<Entry> list = entries();
        if (m_selected >= 0 && m_selected < list.size())
            run(list.at(m_selected)); // may delete this palette
        return true;
    }
    case Qt::Key_Down: {
        const qsizetype count = entries().size();
        // Down wraps around: with 5 entries, index 4 goes to (4 + 1) % 5 = 0.
        if (count > 0)
            select(int((qsizetype(m_selected) + 1) % count));
        return true;
    }
    case Qt::Key_Up: {
        const qsizetype count = entries().size();
        if (count > 0)
            select(int((qsizetype(m_selected) % count + count - 1) % count));
        return true;
    }
    default:
        return false;
    }
}

void CommandPalette::run(const Entry &entry)
{
    // Taken before closing: the modal host may delete this palette as the modal goes.
    std::function<void()> action = entry.run;
    // Clearing the modal closes the palette; the action is queued on the application object rather
    // than on this widget, so it still runs after the palette is deleted.
    m_objects.router->setModal(std::nullopt);
    QTimer::singleShot(0, QCoreApplication::instance(), [action] {
        if (action)
            action();
    });
}

Paint::ShadowSpec CommandPalette::wideShadow(bool dark)
{
    // The dark theme gets a stronger shadow, 55% of the shadow colour's alpha against 20% in
    // light.
    return {Paint::withOpacity(Kit::color(&ColorScheme::shadow), dark ? 0.55 : 0.2), kWideBlur,
        QPointF(0, kWideOffset), Tokens::Radius::xl};
}

Paint::ShadowSpec CommandPalette::tightShadow(bool dark)
{
    // A 3-point blur, 1 point down, at 30% in dark or 6% in light, hugging the card's edge.
    return {Paint::withOpacity(Kit::color(&ColorScheme::shadow), dark ? 0.3 : 0.06), 3, QPointF(0, 1),
        Tokens::Radius::xl};
}

QMargins CommandPalette::shadowMargins()
{
    // The wide shadow reaches furthest: its blur on either side, 20 points further down. None
    // above: the host places the widget's top where the card's top belongs (78 below the top of
    // its area), and the faint fringe the shadow would cast above the card is let go.
    const int blur = int(std::ceil(Paint::shadowMargin(kWideBlur)));
    // Rounded up so the margin covers the whole blur; if shadowMargin returned 65.2, the sides
    // would be 66 and the bottom 86.
    return {blur, 0, blur, blur + int(kWideOffset)};
}

QRect CommandPalette::cardRect() const
{
    // The widget's rect less the shadow margins: the area the layout fills and paintCard draws.
    return rect().marginsRemoved(shadowMargins());
}

QSize CommandPalette::sizeHint() const
{
    const QMargins m = shadowMargins();
    // With the list at its full height, the card is 54 + 1 + 380 + 1 + 34 = 470 high, with the
    // margins added to that.
    return {kWidth + m.left() + m.right(),
        kQueryHeight + 1 + kListHeight + 1 + kFooterHeight + m.top() + m.bottom()};
}

void CommandPalette::mousePressEvent(QMouseEvent *e)
{
    // Clicks on the card stay here; a click on the shadow belongs to the scrim behind.
    if (cardRect().contains(e->position().toPoint()))
        e->accept();
    else
        e->ignore();
}

void CommandPalette::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Typing goes to the query at once.
    m_field->setFocus(Qt::OtherFocusReason);
}

void CommandPalette::paintEvent(QPaintEvent *)
{
    //   ░░ wide shadow (0, 20) blur 44 ░░
    //   ╭─────────────────────────────────────╮  raised, radius 16, 1-pt line inside
    //   │ ⌕ query                         ⊗   │  54
    //   ├─────────────────────────────────────┤  line
    //   │ list (≤ 380)                        │
    //   ├─────────────────────────────────────┤  line
    //   │ [↑↓] Navigate [↩] Open [esc] Close  │  34
    //   ╰─────────────────────────────────────╯  + tight shadow (0, 1) blur 3
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Darkness is read at paint time, matching the repaint that a theme change triggers in the
    // constructor.
    const bool dark = Kit::colors().isDark();
    Dialog::paintCard(p, cardRect(), Tokens::Radius::xl, wideShadow(dark), tightShadow(dark));
}

} // namespace tarnu
