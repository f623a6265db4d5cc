/*
 * Builds the panel's content: a header with the title and a new-space button, a list whose content
 * follows listStateFor, and footer rows that open the main window and quit. rebuild runs on phase
 * and hub changes, and through retitle on language changes. It compares a key list (the state,
 * then one key per entry) with the last one and returns early when they match. Entry rows are kept
 * by id in m_entryRows and refreshed in place, while each other state's widgets are made anew.
 * Every action goes through run, which fires the dismiss hook before the action itself.
 */
#include "Tarnu/MenuBar/MenuBarView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Commands/MainWindowFront.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/Mark.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/SpaceGlyph.h"
#include "Tarnu/Kit/SymbolView.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shared/Write.h"
#include "TarnuCore/Async.h"
#include "TarnuCore/TextBudget.h"

namespace tarnu {

namespace {

// One entry of the needs-you list: the actor's avatar or the space's letter, the title and the
// meta line. Kept across updates by the entry's id and refreshed in place.
class EntryRow final : public QuietRow {
public:
    explicit EntryRow(QWidget *parent)
        : QuietRow(8, parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(10);
        // Both the avatar and the glyph are made here; show makes exactly one of them visible,
        // depending on whether the entry has an actor.
        m_avatar = new Avatar(QString(), std::nullopt, {.diameter = 24});
        m_glyph = new SpaceGlyph(QString(), {.side = 24});
        m_glyph->setLook(SpaceGlyph::Look::soft);
        row->addWidget(m_avatar, 0, Qt::AlignVCenter);
        row->addWidget(m_glyph, 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(0);
        m_title = new Txt(QString(), Style::label);
        m_title->setMaximumLines(1);
        m_meta = new Txt(QString(), Style::mutedCaption);
        m_meta->setMaximumLines(1);
        // Both lines let mouse events through, so hover and clicks land on the row button.
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_meta->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The two lines stay together in the middle of the row.
        lines->addStretch(1);
        lines->addWidget(m_title);
        lines->addWidget(m_meta);
        lines->addStretch(1);
        row->addLayout(lines, 1);
    }

    void show(const Hub::NeedsYou &entry)
    {
        setAccessibleName(entry.title);
        m_avatar->setVisible(entry.actor.has_value());
        m_glyph->setVisible(!entry.actor.has_value());
        if (entry.actor)
            m_avatar->setPerson(*entry.actor, entry.actorImage);
        else
            m_glyph->setName(entry.title);
        // A space's entry is titled with its topic, which its user wrote; a notification's texts
        // are the client's sentences, with the names inside isolated already.
        if (entry.notification)
            m_title->setText(entry.title);
        else
            m_title->setUserText(entry.title);
        m_meta->setText(entry.meta);
    }

private:
    Avatar *m_avatar;
    SpaceGlyph *m_glyph;
    Txt *m_title;
    Txt *m_meta;
};

// A single line in a named style, elided at the trailing end.
class PlainText final : public QWidget {
public:
    explicit PlainText(const TextStyle &style)
        : m_style(style)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Kit::follow(this);
    }
    void setText(const QString &text)
    {
        m_text = text;
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }
    // The preferred size is the whole text's width. minimumSizeHint allows width 0, so the layout
    // may squeeze the widget and paintEvent elides what no longer fits.
    QSize sizeHint() const override
    {
        const QFontMetricsF m = tarnu::metrics(m_style);
        return QSize(int(std::ceil(m.horizontalAdvance(m_text))), int(std::ceil(m.height())));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(tarnu::font(m_style));
        p.setPen(Kit::color(m_style.ink));
        const QString shown
            = tarnu::metrics(m_style).elidedText(TextBudget::line(m_text), Qt::ElideRight, width());
        p.drawText(rect(), int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine, shown);
    }

private:
    TextStyle m_style;
    QString m_text;
};

// Joins every field the row shows with U+001F, so a change in any of them changes the key; an
// absent actor or image counts the same as an empty one.
QString key(const Hub::NeedsYou &entry)
{
    return entry.id + u'\x1f' + entry.title + u'\x1f' + entry.meta + u'\x1f' + entry.actor.value_or(QString())
        + u'\x1f' + entry.actorImage.value_or(QString());
}

} // namespace

// The checks run in order: not ready wins over everything, so (false, true, 5) is signedOut.
// (true, false, 5) is loading, (true, true, 0) is empty and (true, true, 2) is entries.
MenuBarView::ListState MenuBarView::listStateFor(bool ready, bool overviewLoaded, int entries)
{
    if (!ready)
        return ListState::signedOut;
    if (!overviewLoaded)
        return ListState::loading;
    return entries > 0 ? ListState::entries : ListState::empty;
}

// m_entryRows takes three lambdas: one that gives a row's key (the entry id), one that makes a row
// for an id, and one that refreshes a row with its entry.
MenuBarView::MenuBarView(const Objects &objects, Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_hooks(std::move(hooks))
    , m_entryRows([](const Hub::NeedsYou &entry) { return entry.id; },
          [this](const Hub::NeedsYou &entry) { return makeEntryRow(entry.id); },
          [](QWidget *row, const Hub::NeedsYou &entry) { static_cast<EntryRow *>(row)->show(entry); })
{
    setObjectName(QStringLiteral("menuBarPanel"));
    setFixedWidth(kWidth);
    Kit::follow(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With SetFixedSize the view's height follows its content, so the panel grows or shrinks as
    // the list changes.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Header.
    auto *header = new QWidget;
    header->setFixedHeight(44);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 0, 8, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(new Mark({.side = 18}), 0, Qt::AlignVCenter);
    m_title = new Txt(QString(), Style::label);
    m_title->setMaximumLines(1);
    headerRow->addWidget(m_title, 1, Qt::AlignVCenter);
    m_newSpace = new IconButton(QStringLiteral("plus"), QString(), QStringLiteral("⌘N"), {.side = 26});
    connect(m_newSpace, &QAbstractButton::clicked, this, [this] {
        // The new-space modal is set only after the main window has been opened.
        run([this] {
            openMain();
            m_objects.router->setModal(Modal::newSpace());
        });
    });
    headerRow->addWidget(m_newSpace, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(new Hairline({.color = &ColorScheme::line}));

    m_list = new QWidget;
    auto *listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(6, 6, 6, 6);
    listColumn->setSpacing(1);
    column->addWidget(m_list);
    column->addWidget(new Hairline({.color = &ColorScheme::line}));

    // Footer.
    auto *footer = new QWidget;
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(6, 6, 6, 6);
    footerColumn->setSpacing(1);
    // Builds one footer row, hands its title widget back through `title` so the language hook can
    // reword it, and returns the row so its click can be connected.
    const auto footerRow = [footerColumn](const QString &symbol, const QString &shortcut, PlainText **title) {
        auto *row = new QuietRow(6);
        row->setFixedHeight(28);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 0, 8, 0);
        line->setSpacing(9);
        line->addWidget(new SymbolView(symbol,
                            {.size = 12,
                                .color = &ColorScheme::inkMuted,
                                .weight = Symbols::Weight::Medium,
                                .frameWidth = 16}),
            0, Qt::AlignVCenter);
        *title = new PlainText(Style::rowTitle);
        line->addWidget(*title, 1, Qt::AlignVCenter);
        if (!shortcut.isEmpty()) {
            auto *hint = new KeyHint(shortcut);
            hint->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(hint, 0, Qt::AlignVCenter);
        }
        footerColumn->addWidget(row);
        return row;
    };
    PlainText *openTitle = nullptr;
    PlainText *quitTitle = nullptr;
    auto *open = footerRow(QStringLiteral("macwindow"), QString(), &openTitle);
    auto *quit = footerRow(QStringLiteral("power"), QStringLiteral("⌘Q"), &quitTitle);
    m_openRow = open;
    m_quitRow = quit;
    connect(open, &QAbstractButton::clicked, this, [this] { run([this] { openMain(); }); });
    connect(quit, &QAbstractButton::clicked, this, [this] {
        run([this] {
            if (m_hooks.quit)
                m_hooks.quit();
        });
    });
    column->addWidget(footer);

    // The footer titles follow the language with the rest.
    const auto retitleFooter = [this, openTitle, quitTitle] {
        const Copy &copy = m_objects.prefs->copy();
        openTitle->setText(copy[u"mac.openTarnu"]);
        quitTitle->setText(copy[u"mac.quit"]);
        m_openRow->setAccessibleName(openTitle->text());
        m_quitRow->setAccessibleName(quitTitle->text());
    };
    connect(m_objects.prefs, &Prefs::copyChanged, this, retitleFooter);
    retitleFooter();

    connect(m_objects.session, &Session::phaseChanged, this, &MenuBarView::rebuild);
    connect(m_objects.hub, &Hub::changed, this, &MenuBarView::rebuild);
    // retitle clears the shown keys, so a language change rebuilds even when the state and entries
    // are the same, which rewords the state texts.
    connect(m_objects.prefs, &Prefs::copyChanged, this, &MenuBarView::retitle);
    retitle();
}

QList<QWidget *> MenuBarView::entryRows() const
{
    QList<QWidget *> rows;
    // Outside the entries state the column holds no entry rows, so the result is empty.
    if (m_state != ListState::entries)
        return rows;
    QLayout *column = m_list->layout();
    for (int i = 0; i < column->count(); ++i) {
        if (auto *row = qobject_cast<QuietRow *>(column->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

void MenuBarView::retitle()
{
    const Copy &copy = m_objects.prefs->copy();
    m_title->setText(copy[u"t.hubPage.needsYouTitle"]);
    m_newSpace->setHelp(copy[u"t.shell.newSpace"]);
    m_shownKeys.clear();
    rebuild();
}

void MenuBarView::rebuild()
{
    const Copy &copy = m_objects.prefs->copy();
    const bool ready = m_objects.session->phase() == Session::Phase::ready;
    m_newSpace->setEnabled(ready);
    // Loaded means the hub has an overview and that overview holds a value; needsYou is asked only
    // when the view is ready and loaded.
    const bool loaded = m_objects.hub->overview() && m_objects.hub->overview()->value().has_value();
    const QList<Hub::NeedsYou> entries = ready && loaded
        ? m_objects.hub->needsYou(copy, m_objects.clock->wallNow().toLocalTime())
        : QList<Hub::NeedsYou>();
    const ListState state = listStateFor(ready, loaded, int(entries.size()));

    // The state comes first, so a move between states with no entries (say loading to empty) still
    // changes the keys.
    QStringList keys {QString::number(int(state))};
    for (const Hub::NeedsYou &entry : entries)
        keys.append(key(entry));
    if (keys == m_shownKeys)
        return;
    m_shownKeys = keys;
    m_state = state;

    auto *listColumn = static_cast<QVBoxLayout *>(m_list->layout());
    // Outside the entries state this list is empty, so the update below drops every entry row.
    const QList<Hub::NeedsYou> shown = state == ListState::entries ? entries : QList<Hub::NeedsYou>();
    QSet<QString> staying;
    for (const Hub::NeedsYou &entry : shown)
        staying.insert(entry.id);
    // The state's own widgets go; entry rows leave the column unless their entry stays, and the
    // rows themselves are kept or deleted by id.
    for (int i = listColumn->count() - 1; i >= 0; --i) {
        QWidget *w = listColumn->itemAt(i)->widget();
        const bool entryRow = w && m_entryRows.rows().contains(w);
        if (entryRow && staying.contains(w->property("entryId").toString()))
            continue;
        // Only the layout item is deleted here; the widget itself is handled separately.
        delete listColumn->takeAt(i);
        if (w && !entryRow) {
            // Hidden at once and deleted later, so the widget disappears now and is freed once
            // control returns to the event loop.
            w->hide();
            w->deleteLater();
        }
    }
    m_entryRows.update(shown);

    switch (state) {
    case ListState::signedOut: {
        auto *text = new Txt(copy[u"mac.signInFromWindow"], Style::mutedCaption);
        text->setContentsMargins(8, 10, 8, 10);
        listColumn->addWidget(text);
        break;
    }
    case ListState::loading:
        listColumn->addWidget(new SkeletonRows({.count = 3, .avatar = true}));
        break;
    case ListState::empty: {
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(8, 12, 8, 12);
        row->setSpacing(8);
        row->addWidget(
            new SymbolView(QStringLiteral("checkmark.circle"), {.size = 13, .color = &ColorScheme::inkFaint}),
            0, Qt::AlignVCenter);
        row->addWidget(new Txt(copy[u"t.hubPage.needsYouEmpty"], Style::mutedCaption), 1, Qt::AlignVCenter);
        listColumn->addWidget(line);
        break;
    }
    case ListState::entries:
        m_entryRows.arrange(listColumn);
        break;
    }
    // The new layout is activated right away, so the view's size is correct before the panel is
    // next measured or shown.
    m_list->updateGeometry();
    if (layout())
        layout()->activate();
}

QWidget *MenuBarView::makeEntryRow(const QString &id)
{
    auto *button = new EntryRow(m_list);
    button->setProperty("entryId", id);
    // The click captures only the id; the entry is looked up when the click comes.
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        // The entry as it stands at the click.
        if (!m_entryRows.row(id))
            return;
        // Copied by value before run, so the action keeps its data after dismiss closes the panel.
        const Hub::NeedsYou chosen = m_entryRows.item(id);
        run([this, chosen] {
            if (chosen.notification) {
                // A quick write: no client, or a failure, shows nothing.
                write(m_objects,
                    {QStringLiteral("notifications:markRead"),
                        Args {{QStringLiteral("ids"), QStringList {*chosen.notification}}}},
                    {.failureKey = {}});
            }
            openMain();
            m_objects.router->openPath(chosen.path);
        });
    });
    return button;
}

void MenuBarView::openMain()
{
    // The hook is optional, but the main window is brought forward in either case.
    if (m_hooks.openMain)
        m_hooks.openMain();
    bringMainWindowForward();
}

void MenuBarView::run(const std::function<void()> &action)
{
    // The panel is closed first, then the action runs.
    if (m_hooks.dismiss)
        m_hooks.dismiss();
    action();
}

void MenuBarView::paintEvent(QPaintEvent *)
{
    // Fills the whole view with the raised colour of the current scheme.
    QPainter(this).fillRect(rect(), Kit::color(&ColorScheme::raised));
}

} // namespace tarnu
