/*
 * Builds the kit gallery: a widget holding a bar of three toggle buttons above a Page of sample
 * sections. Every sample is built with the current theme, language and motion setting baked in.
 * Each toggle therefore changes the shared setting and then queues rebuild, which deletes the bar
 * and page and builds new ones. buildPage lays out its own sections, appends those from
 * overlaySection, sidebarSection and addControlsSections, and ends with a grid of every symbol
 * name. applySetting changes the three shared settings together and leaves the rebuild to its
 * caller.
 */
#include "Gallery.h"
#include "ControlsPage.h"
#include "Layouts.h"
#include "OverlayPage.h"
#include "SidebarPage.h"

#include "Tarnu/Base/Shortcuts.h"
#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/AvatarStack.h"
#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Hairline.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/KeyHint.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/Pulse.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Paint/Shapes.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnu {

namespace {

using gallery::column;
using gallery::row;

// Sample texts in the two languages of the client.
QString t(const char *en, const char16_t *ar)
{
    // Picks the literal once, when called, so text already built stays in its old language until
    // the widgets are built again.
    return Kit::arabic() ? QString::fromUtf16(ar) : QString::fromUtf8(en);
}

// Symbols are drawn straight onto this grid, so every name the design uses can be checked by eye.
class SymbolGrid final : public QWidget {
public:
    SymbolGrid()
    {
        Kit::follow(this);
        // The minimum height is the grid's height at a 700-px width, so the grid never collapses
        // to nothing.
        setMinimumHeight(heightFor(700));
    }
    // Declaring height-for-width lets the layout give the grid as many rows as its current width
    // needs.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return heightFor(w); }
    QSize sizeHint() const override { return {700, heightFor(700)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QStringList names = Symbols::names();
        // The column count is at least 1, so a widget narrower than one cell does not divide by
        // zero. For example, a 600-px width gives 10 columns, and name 23 lands in row 2, column
        // 3.
        const int cols = std::max(1, width() / kCell);
        for (int i = 0; i < names.size(); ++i) {
            const int c = i % cols, r = i / cols;
            // In right-to-left the column order is mirrored: column 0 is drawn at the right edge.
            const int x = isRightToLeft() ? width() - (c + 1) * kCell : c * kCell;
            const QRectF box(x, r * kCell, kCell, kCell);
            // Names ending in ".fill" are painted in the accent colour and all others in ink2, so
            // the filled variants stand out.
            const bool filled = names[i].endsWith(QLatin1String(".fill"));
            // The symbol's box loses 12 px at the bottom, leaving room for the name beneath it.
            Symbols::paint(p, box.adjusted(0, 0, 0, -12), names[i], 15,
                Kit::color(filled ? &ColorScheme::accent : &ColorScheme::ink2), Symbols::Weight::Medium,
                isRightToLeft());
            QFont f = QApplication::font();
            Fonts::setPixelSize(f, 8);
            p.setFont(f);
            p.setPen(Kit::color(&ColorScheme::inkFaint));
            // The name is drawn in the cell's bottom 14 px and elided in the middle to 56 px, so
            // names with the same start and end stay distinguishable.
            p.drawText(box.adjusted(1, kCell - 14, -1, 0), Qt::AlignHCenter | Qt::AlignTop,
                QFontMetrics(f).elidedText(names[i], Qt::ElideMiddle, kCell - 2));
        }
    }

private:
    static constexpr int kCell = 58;
    int heightFor(int w) const
    {
        const int cols = std::max(1, w / kCell);
        // This is a ceiling division. For example, 45 names in 12 columns give (45 + 11) / 12 = 4
        // rows, which is 232 px.
        return int((Symbols::names().size() + cols - 1) / cols) * kCell;
    }
};

// A dark strip like the tooltip's, to show key hints on it.
class TooltipStrip final : public QWidget {
public:
    explicit TooltipStrip(QWidget *content)
    {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(10, 5, 10, 5);
        l->addWidget(content);
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Only the strip's background is painted, with corners of radius 7 in the tooltip colour.
        // The content widget draws itself on top.
        Paint::fillContinuous(p, rect(), 7, Kit::color(&ColorScheme::tooltip));
    }
};

// Returns n JSON objects, each holding one sample name under "name", in the current language.
QList<JSON> people(int n)
{
    const char16_t *arNames[]
        = {u"ليلى حسن", u"Omar Farouk", u"سارة", u"Dana Whitfield", u"يوسف علي", u"Mia"};
    const char *enNames[] = {"Leila Hassan", "Omar Farouk", "Sara", "Dana Whitfield", "Youssef Ali", "Mia"};
    QList<JSON> out;
    for (int i = 0; i < n; ++i) {
        const QString name
            = Kit::arabic() ? QString::fromUtf16(arNames[i % 6]) : QString::fromUtf8(enNames[i % 6]);
        out << JSON::object({{QStringLiteral("name"), JSON(name)}});
    }
    return out;
}

} // namespace

Gallery::Gallery(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tarnu kit gallery"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // A theme change only repaints the canvas background here. The samples get new colours through
    // the rebuild the theme button queues.
    connect(Theme::shared(), &Theme::changed, this, [this] { update(); });
    // The constructor builds the first bar and page itself, so a new gallery is complete without a
    // toggle.
    rebuild();
}

void Gallery::applySetting(bool dark, bool arabic, bool reduceMotion)
{
    // All three settings go to shared objects, so they reach every window of the process and not
    // only this gallery.
    Theme::shared()->setDark(dark);
    // What Appearance does for the application's windows when the language changes.
    Prefs::shared()->setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
    // The application's layout direction is set along with the locale, so widgets built afterwards
    // lay out right-to-left for Arabic.
    QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    Motion::setReduceMotion(reduceMotion);
}

void Gallery::rebuild()
{
    // Built afresh: sample texts follow the language.
    // Deleted at once: rebuilds run from a queued call, never inside the old widgets' handlers.
    delete m_bar;
    // Deleting the old widgets takes them out of m_layout, so after the two additions below the
    // layout holds only the new bar and page, in that order.
    delete m_page;
    m_bar = buildBar();
    // The cast relies on buildPage always returning a Page.
    m_page = static_cast<Page *>(buildPage());
    m_layout->addWidget(m_bar);
    // The stretch factor 1 gives the page all the height the bar does not use.
    m_layout->addWidget(m_page, 1);
}

QWidget *Gallery::body() const
{
    // Returns null when no page exists.
    return m_page ? m_page->widget() : nullptr;
}

void Gallery::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The whole widget is filled with the canvas colour, read at paint time, so the background
    // changes with the theme before any rebuild.
    p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
}

QWidget *Gallery::buildBar()
{
    // The button names the mode it switches to, so in dark mode it reads Light and shows a sun.
    auto *theme = new TarnuButton(Theme::shared()->isDark() ? t("Light", u"فاتح") : t("Dark", u"داكن"),
        Theme::shared()->isDark() ? QStringLiteral("sun.max") : QStringLiteral("moon"),
        TarnuButton::Kind::soft, TarnuButton::Size::compact);
    connect(theme, &QAbstractButton::clicked, this, [this] {
        Theme::shared()->setDark(!Theme::shared()->isDark());
        // The clicked button belongs to m_bar, which rebuild deletes, so the rebuild is queued to
        // run after this handler returns.
        QTimer::singleShot(0, this, &Gallery::rebuild);
    });
    auto *language = new TarnuButton(Kit::arabic() ? QStringLiteral("English") : QStringLiteral("العربية"),
        QStringLiteral("globe"), TarnuButton::Kind::soft, TarnuButton::Size::compact);
    connect(language, &QAbstractButton::clicked, this, [this] {
        // The language flips through applySetting, which passes the current theme and motion
        // settings back unchanged, so only the locale and the layout direction move.
        applySetting(Theme::shared()->isDark(), !Kit::arabic(), Motion::reduceMotion());
        QTimer::singleShot(0, this, &Gallery::rebuild);
    });
    auto *motion = new TarnuButton(
        Motion::reduceMotion() ? t("Motion: reduced", u"الحركة: مخففة") : t("Motion: full", u"الحركة: كاملة"),
        TarnuButton::Kind::quiet, TarnuButton::Size::compact);
    connect(motion, &QAbstractButton::clicked, this, [this] {
        // Motion is flipped directly and then rebuilt, so the button's label and the samples'
        // animations follow the new setting.
        Motion::setReduceMotion(!Motion::reduceMotion());
        QTimer::singleShot(0, this, &Gallery::rebuild);
    });
    auto *bar = row({theme, language, motion}, 8);
    // The bar gets 32-px side margins and 12 px on top, and no bottom margin, since the page
    // follows directly below.
    bar->layout()->setContentsMargins(32, 12, 32, 0);
    return bar;
}

QWidget *Gallery::buildPage()
{
    auto *content = new QWidget;
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(32);

    // Text: the styles of the type scale, then their weights and inks.
    {
        auto *card = new Card({.padding = 20});
        // A table pairs each printed name with a reference to its style, so the loop below renders
        // one row per style.
        const struct {
            const char *name;
            const TextStyle &style;
        } styles[] = {{"display", Style::display}, {"titleLg", Style::titleLg}, {"title", Style::title},
            {"bodyLg", Style::bodyLg}, {"body", Style::body}, {"label", Style::label},
            {"caption", Style::caption}};
        for (const auto &r : styles) {
            auto *name = new Txt(QString::fromLatin1(r.name), Style::faintCaption);
            // A fixed 80-px width for the names keeps every sample starting at the same x.
            name->setFixedWidth(80);
            card->addWidget(row({name, new Txt(t("Ideas worth deciding", u"أفكار تستحق القرار"), r.style)},
                12, Qt::AlignVCenter));
        }
        card->content()->addSpacing(8);
        card->addWidget(
            new Txt(t("A longer paragraph in the body role wraps at word boundaries and keeps the "
                      "line spacing of its role, so that reading stays calm in both languages.",
                        u"فقرة أطول بدور النص تلتف عند حدود الكلمات وتحافظ على تباعد الأسطر الخاص "
                        u"بدورها، لتبقى القراءة هادئة في اللغتين."),
                Style::body));
        card->content()->addSpacing(8);
        card->addWidget(row({new Txt(t("strongBody", u"نص بارز"), Style::strongBody),
                                new Txt(t("secondaryBody", u"نص ثانوي"), Style::secondaryBody),
                                new Txt(t("mutedBody", u"باهت"), Style::mutedBody),
                                new Txt(t("errorCaption", u"خطأ"), Style::errorCaption),
                                new Overline(t("Overline label", u"عنوان صغير"))},
            16));
        sections->addWidget(new PageSection(t("Text", u"النص"), new KeyHint(QStringLiteral("⌘K")), card));
    }

    // Cards and hairlines.
    {
        auto *list = new Card();
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                list->addWidget(new Hairline({.inset = i == 1 ? 0.0 : 44.0}));
            auto *r = new RowButton;
            auto *l = new QHBoxLayout(r);
            l->setContentsMargins(14, 10, 14, 10);
            l->setSpacing(12);
            // Builds three people on every pass and takes the i-th, so each row gets a different
            // name.
            l->addWidget(new Avatar(people(3).at(i)["name"].toString(), std::nullopt, {.diameter = 28}));
            l->addWidget(
                new Txt(i == 1 ? t("Row button (hairline inset 0 above)", u"زر صف (خط بلا إزاحة فوقه)")
                               : t("Row button (hairline inset 44)", u"زر صف (خط بإزاحة ٤٤)"),
                    Style::body));
            l->addStretch(1);
            l->addWidget(new KeyHint(QStringLiteral("⇧⌘N")));
            list->addWidget(r);
        }
        // A QuietRow with radius 8 is shown under the card, matching its own label.
        auto *quiet = new QuietRow(8);
        auto *ql = new QHBoxLayout(quiet);
        ql->setContentsMargins(10, 8, 10, 8);
        ql->addWidget(new Txt(t("Quiet row, radius 8", u"صف هادئ، نصف قطر ٨"), Style::caption));
        sections->addWidget(new PageSection(
            t("Cards, rows and hairlines", u"البطاقات والصفوف والخطوط"), nullptr, column({list, quiet}, 12)));
    }

    // Avatars.
    {
        // Avatars shrink from 40 to 20 px. Only one is given an image URL and the rest pass
        // std::nullopt. The two stacks show six and two people.
        auto *avatars = row(
            {new Avatar(QStringLiteral("Leila Hassan"), std::nullopt, {.diameter = 40}),
                new Avatar(QStringLiteral("ليلى حسن"), std::nullopt, {.diameter = 32}),
                new Avatar(QStringLiteral("Omar Farouk"),
                    QStringLiteral("https://img.example/eyJ0eXBlIjoiZGVmYXVsdCI"), {.diameter = 28}),
                new Avatar(QStringLiteral("Mia"), std::nullopt, {.diameter = 24}),
                new Avatar(QStringLiteral("Dana Whitfield"), std::nullopt, {.diameter = 20}),
                new AvatarStack(people(6), {.diameter = 24}), new AvatarStack(people(2), {.diameter = 28})},
            14);
        sections->addWidget(new PageSection(t("Avatars", u"الصور الرمزية"), nullptr, avatars));
    }

    // Buttons: five kinds, regular and compact, and disabled.
    {
        // Each table entry holds a button kind with its English and Arabic label, so both size
        // rows use the same five kinds in the same order.
        const struct {
            TarnuButton::Kind kind;
            const char *en;
            const char16_t *ar;
        } kinds[] = {{TarnuButton::Kind::primary, "New space", u"مساحة جديدة"},
            {TarnuButton::Kind::soft, "Share", u"مشاركة"},
            {TarnuButton::Kind::quiet, "Add item", u"إضافة عنصر"},
            {TarnuButton::Kind::danger, "Delete", u"حذف"}, {TarnuButton::Kind::outcome, "Decide", u"قرار"}};
        auto *regular = new QWidget;
        auto *rl = new QHBoxLayout(regular);
        rl->setContentsMargins(0, 0, 0, 0);
        auto *compact = new QWidget;
        auto *cl = new QHBoxLayout(compact);
        cl->setContentsMargins(0, 0, 0, 0);
        for (const auto &k : kinds) {
            // In the regular row only the primary button gets an icon, and in the compact row only
            // the soft one, so each row shows buttons with and without icons.
            rl->addWidget(new TarnuButton(t(k.en, k.ar),
                k.kind == TarnuButton::Kind::primary ? QStringLiteral("plus") : QString(), k.kind,
                TarnuButton::Size::regular));
            cl->addWidget(new TarnuButton(t(k.en, k.ar),
                k.kind == TarnuButton::Kind::soft ? QStringLiteral("link") : QString(), k.kind,
                TarnuButton::Size::compact));
        }
        rl->addStretch(1);
        cl->addStretch(1);
        // One disabled button in each size and in two kinds shows the disabled state across both.
        auto *disabled
            = new TarnuButton(t("Disabled", u"معطل"), TarnuButton::Kind::primary, TarnuButton::Size::regular);
        disabled->setEnabled(false);
        auto *disabledSoft
            = new TarnuButton(t("Disabled", u"معطل"), TarnuButton::Kind::soft, TarnuButton::Size::compact);
        disabledSoft->setEnabled(false);
        sections->addWidget(new PageSection(t("Buttons", u"الأزرار"), nullptr,
            column({regular, compact, row({disabled, disabledSoft})}, 12)));
    }

    // Icon buttons: the sizes in use, active, disabled, with help and shortcut tips.
    {
        auto *disabled = new IconButton(
            QStringLiteral("plus"), t("New space", u"مساحة جديدة"), QStringLiteral("⌘N"), {.side = 26});
        disabled->setEnabled(false);
        // The sizes 28, 26, 24 and 22 appear in one row, and the buttons vary in whether they have
        // a tip and a shortcut, one being active and one disabled.
        auto *icons
            = row({new IconButton(QStringLiteral("sidebar.leading"), t("Sidebar", u"الشريط الجانبي"),
                       QStringLiteral("⌃⌘S"), {.side = 28}),
                      new IconButton(QStringLiteral("magnifyingglass"), t("Search", u"بحث"),
                          QStringLiteral("⌘K"), {.side = 28}),
                      new IconButton(QStringLiteral("safari"), t("Open on web", u"افتح في الويب"),
                          std::nullopt, {.side = 28}),
                      new IconButton(
                          QStringLiteral("xmark"), t("Close", u"إغلاق"), QStringLiteral("esc"), {.side = 26}),
                      new IconButton(QStringLiteral("plus"), std::nullopt, std::nullopt, {.side = 24}),
                      new IconButton(QStringLiteral("ellipsis"), std::nullopt, std::nullopt, {.side = 22}),
                      new IconButton(QStringLiteral("sidebar.leading"), t("Active", u"نشط"), std::nullopt,
                          {.side = 28, .active = true}),
                      disabled},
                6);
        sections->addWidget(new PageSection(t("Icon buttons", u"أزرار الرموز"), nullptr, icons));
    }

    // Waiting and loading.
    {
        auto *skeletons = new Card();
        // Skeleton rows with and without avatars sit in one card, split by a hairline inset 14 px.
        skeletons->addWidget(new SkeletonRows({.count = 3, .avatar = true}));
        skeletons->addWidget(new Hairline({.inset = 14}));
        skeletons->addWidget(new SkeletonRows({.count = 2}));
        auto *wide = new Skeleton({.height = 14, .radius = 6});
        // A Pulse is passed as the section's second argument and is also shown inline beside the
        // waiting text.
        sections->addWidget(new PageSection(t("Waiting and loading", u"الانتظار والتحميل"), new Pulse,
            column({row({new Pulse,
                        new Txt(t("Waiting for the browser…", u"بانتظار المتصفح…"), Style::mutedCaption)}),
                       wide, skeletons},
                12)));
    }

    // State views.
    {
        auto *states = new QWidget;
        auto *sl = new QHBoxLayout(states);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(12);
        auto *a = new Card();
        a->addWidget(new StateView(t("No spaces yet", u"لا توجد مساحات بعد"),
            t("Spaces you create or join show up here.", u"تظهر هنا المساحات التي تنشئها أو تنضم إليها."),
            QStringLiteral("square.stack"), StateView::Action {t("New space", u"مساحة جديدة"), [] {}}));
        auto *b = new Card();
        // The second view is given only a title, with no detail, symbol or action.
        b->addWidget(new StateView(t("Nothing to show", u"لا شيء لعرضه")));
        sl->addWidget(a, 1);
        sl->addWidget(b, 1);
        sections->addWidget(new PageSection(t("State views", u"حالات العرض"), nullptr, states));
    }

    // Key hints, plain and on the tooltip's dark background.
    {
        auto *plain = new QWidget;
        auto *pl = new QHBoxLayout(plain);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(14);
        auto *dark = new QWidget;
        auto *dl = new QHBoxLayout(dark);
        dl->setContentsMargins(0, 0, 0, 0);
        dl->setSpacing(14);
        const QStringList keys = Shortcuts::designKeys();
        for (int i = 0; i < keys.size(); ++i) {
            (i < 10 ? pl : dl)->addWidget(new KeyHint(keys[i]));
        }
        pl->addStretch(1);
        dl->addStretch(1);
        auto *tip = new TooltipStrip(row({new Txt(t("Search", u"بحث"), Style::onStrongCaption),
                                             new KeyHint(QStringLiteral("⌘K"), KeyHint::Backdrop::dark)},
            8));
        sections->addWidget(new PageSection(
            t("Key hints", u"تلميحات المفاتيح"), nullptr, column({plain, dark, row({tip})}, 10)));
    }

    // These sections come from the other gallery files, in this order, before the symbol grid,
    // which ends the page.
    sections->addWidget(overlaySection());
    sections->addWidget(sidebarSection());
    addControlsSections(sections);
    sections->addWidget(new PageSection(t("Symbols", u"الرموز"), nullptr, new SymbolGrid));

    auto *actions = row({new IconButton(
        QStringLiteral("gearshape"), t("Settings", u"الإعدادات"), QStringLiteral("⌘,"), {.side = 28})});
    // The Page wraps the content with a title, a subtitle and the actions row, which holds one
    // settings button.
    return new Page(t("Kit gallery", u"معرض المكونات"), t("Tarnu desktop", u"تطبيق تارنو"), actions, content);
}

} // namespace tarnu
