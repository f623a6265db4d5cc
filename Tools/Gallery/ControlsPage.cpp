/*
 * Builds the gallery's window-chrome and control samples, plus a standalone demo window, out of
 * the kit's real widgets. addControlsSections appends four PageSections to the caller's layout:
 * two window mocks, a pair of dialogs, segmented controls with switches, and text fields.
 * windowMock and makeChromeDemoWindow assemble the same pieces: a Panel-backed sidebar from
 * sidebarHeader and sidebarList, a SplitHandle that writes its width back through a getter/setter
 * pair, and a TopBar over a content column. The mock gives its WindowButtons inert actions and a
 * private Router, while the demo window installs a WindowChrome and uses the shared Router. Every
 * sample text is picked by t when the widget is built, so the sections show a new language only
 * after they are built again.
 */
#include "ControlsPage.h"

#include "Layouts.h"
#include "Tarnu/Chrome/Dialog.h"
#include "Tarnu/Chrome/SplitHandle.h"
#include "Tarnu/Chrome/TopBar.h"
#include "Tarnu/Chrome/TopBarInsets.h"
#include "Tarnu/Chrome/WindowActions.h"
#include "Tarnu/Chrome/WindowButtons.h"
#include "Tarnu/Chrome/WindowChrome.h"
#include "Tarnu/Chrome/WindowDragArea.h"
#include "Tarnu/Chrome/WindowState.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Controls/TarnuSwitch.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

namespace {

using gallery::column;
using gallery::row;

// Chooses one literal at call time, and widgets keep the string they were built with. Arabic
// literals are char16_t and decoded as UTF-16, English ones as UTF-8.
QString t(const char *en, const char16_t *ar)
{
    return Kit::arabic() ? QString::fromUtf16(ar) : QString::fromUtf8(en);
}

// Window buttons in the gallery act on nothing.
struct InertActions final : WindowActions {
    // Move and resize answer true yet start nothing, and the other three actions are empty, so
    // clicking the mock's buttons changes no real window.
    bool startMove(QWidget *) override { return true; }
    bool startResize(QWidget *, Qt::Edges) override { return true; }
    void zoom(QWidget *) override { }
    void minimize(QWidget *) override { }
    void close(QWidget *) override { }
};

// A single function-local static serves every mock. WindowButtons receives a raw pointer, and a
// static lives until program exit, so it outlasts any buttons holding it.
InertActions *inert()
{
    static InertActions actions;
    return &actions;
}

// A filled, rounded box in one palette colour.
class Panel final : public QWidget {
public:
    // The colour is kept as a pointer to a ColorScheme member and resolved through Kit::color on
    // every paint, so the panel paints whatever the current scheme holds rather than a colour
    // fixed at construction.
    Panel(quint32 ColorScheme::*color, qreal radius, bool outline = false)
        : m_color(color)
        , m_radius(radius)
        , m_outline(outline)
    {
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // Filling a rounded path rather than the whole rect leaves the corners outside the radius
        // unpainted.
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(clip, Kit::color(m_color));
        if (m_outline) {
            p.setPen(QPen(Kit::color(&ColorScheme::line), 1));
            // The rect is inset by half a pixel so the 1-px pen lies on whole pixels inside the
            // widget, instead of straddling the edge and being half clipped.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        }
    }

private:
    quint32 ColorScheme::*m_color;
    qreal m_radius;
    bool m_outline;
};

QWidget *sidebarHeader(Router *router, Prefs *prefs)
{
    // The sidebar's header strip: room for the window buttons, then the collapse button.
    auto *header = new WindowDragArea;
    header->setFixedHeight(52);
    auto *l = new QHBoxLayout(header);
    const TopBarInsets::Insets insets = TopBarInsets::sidebar(*prefs, *WindowState::shared());
    // Each inset gains 10 px of padding. For example, a leading inset of 70 and a trailing inset
    // of 0 give 80 and 10. The leading margin goes on the left in left-to-right and on the right
    // in right-to-left, which keeps the button room beside the window buttons.
    const int leading = int(insets.leading) + 10, trailing = int(insets.trailing) + 10;
    if (header->isRightToLeft())
        l->setContentsMargins(trailing, 0, leading, 0);
    else
        l->setContentsMargins(leading, 0, trailing, 0);
    // The stretch pushes the collapse button to the trailing end of the strip.
    l->addStretch(1);
    // The tooltip text comes from the prefs copy table under its key, so it follows the language
    // set when the header is built.
    auto *collapse = new IconButton(QStringLiteral("sidebar.leading"),
        prefs->copy()[u"t.shell.collapseSidebar"], QStringLiteral("⌃⌘S"), {.side = 28});
    // Router is the connection's context, so the connection ends when that router is deleted.
    QObject::connect(
        collapse, &QAbstractButton::clicked, router, [router] { router->setSidebarVisible(false); });
    l->addWidget(collapse);
    return header;
}

QWidget *sidebarList(const QStringList &names)
{
    auto *list = new QWidget;
    auto *l = new QVBoxLayout(list);
    // The list is padded 16 px at the sides and bottom and 4 px at the top, with 10 px between
    // names, and the stretch keeps the names at the top.
    l->setContentsMargins(16, 4, 16, 16);
    l->setSpacing(10);
    for (const QString &n : names)
        l->addWidget(new Txt(n, Style::secondaryBody));
    l->addStretch(1);
    return list;
}

// A mock of the main window's top: buttons, sidebar, handle and a content bar. The buttons are
// drawn on the leading side, as the real chrome does.
QWidget *windowMock(bool sidebar, double *sidebarWidth)
{
    // Each mock has its own Router, parented to the frame below, so its sidebar state reaches
    // neither the other mock nor the shared router, and the router is deleted with the frame.
    auto *router = new Router;
    router->setSidebarVisible(sidebar);
    auto *frame = new Panel(&ColorScheme::canvas, 12, true);
    router->setParent(frame);
    frame->setFixedHeight(150);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (sidebar) {
        auto *side = new Panel(&ColorScheme::surface, 0);
        // The width is read from the caller's static and rounded down by the int cast. Later drags
        // go through the setter, which rounds to nearest: 231.6 becomes 232.
        side->setFixedWidth(int(*sidebarWidth));
        auto *sl = new QVBoxLayout(side);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(0);
        sl->addWidget(sidebarHeader(router, Prefs::shared()));
        sl->addWidget(sidebarList({t("Today", u"اليوم"), t("Inbox", u"الوارد")}));
        row->addWidget(side);
        // The getter and setter share the same pointer, so the handle and the panel always agree
        // on one width value.
        row->addWidget(new SplitHandle({[sidebarWidth] { return *sidebarWidth; },
                                           [sidebarWidth, side](const double &w) {
                                               *sidebarWidth = w;
                                               side->setFixedWidth(int(std::lround(w)));
                                           }},
            {200, 320}, nullptr, Prefs::shared()));
    }
    auto *content = new QWidget;
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    auto *search = new TarnuButton(t("Search", u"بحث"), QStringLiteral("magnifyingglass"),
        TarnuButton::Kind::soft, TarnuButton::Size::compact);
    cl->addWidget(
        new TopBar(TopBar::Divider::shown, new Txt(t("Product launch", u"إطلاق المنتج"), Style::label),
            search, nullptr, router, Prefs::shared(), WindowState::shared()));
    cl->addStretch(1);
    row->addWidget(content, 1);

    // The buttons are a child of the frame but not in its layout. place() positions them, and
    // raise() keeps them above the frame's other children, such as the sidebar header.
    auto *buttons = new WindowButtons(frame);
    buttons->setActions(inert());
    buttons->place();
    buttons->raise();
    return frame;
}

// Keeps fields' focus states alive with the page.
template<class T> T *owned(QWidget *owner, T *object)
{
    object->setParent(owner);
    return object;
}

} // namespace

void addControlsSections(QVBoxLayout *sections)
{
    // The gallery stands in for the main window's chrome: buttons on the leading side.
    WindowState::shared()->setLightsOnLeft(!Prefs::shared()->isArabic());
    // These function-local statics survive rebuilds of the gallery page, so a width dragged in one
    // mock is kept when the theme or language changes. Each mock has its own variable.
    static double widthShown = 220;
    static double widthHidden = 220;
    sections->addWidget(new PageSection(t("Window chrome", u"إطار النافذة"), nullptr,
        column({windowMock(true, &widthShown), windowMock(false, &widthHidden)}, 16)));

    // Dialog with fields and buttons.
    {
        auto *page = new QWidget;
        // Both fields link to one FocusNumber, with values 0 and 1, and the number starts at 0,
        // the title field's value.
        auto *focus = owned(page, new FocusNumber(0));
        auto *body = column({new TarnuField(t("Checklist title", u"عنوان القائمة"), {.height = 38},
                                 FocusLink::toValue(focus, 0)),
                                new TarnuField(t("First item", u"العنصر الأول"),
                                    {.symbol = QStringLiteral("checklist"), .height = 38, .clearable = true},
                                    FocusLink::toValue(focus, 1))},
            10);
        auto *buttons = row(
            {new TarnuButton(t("Cancel", u"إلغاء"), TarnuButton::Kind::quiet, TarnuButton::Size::regular),
                new TarnuButton(t("Add", u"إضافة"), TarnuButton::Kind::primary, TarnuButton::Size::regular)},
            8);
        // The first dialog has a symbol, a 460-px width and a button row. The second, 300 px wide,
        // passes std::nullopt for the symbol and nullptr for the buttons, to show a dialog without
        // either.
        auto *dialog = new Dialog(t("Add a checklist", u"إضافة قائمة مهام"), QStringLiteral("checklist"), 460,
            body, buttons, nullptr, {}, Prefs::shared());
        auto *plain = new Dialog(t("New space", u"مساحة جديدة"), std::nullopt, 300,
            new Txt(t("A dialog without a symbol.", u"نافذة بلا رمز."), Style::body), nullptr, nullptr, {},
            Prefs::shared());
        // The dialogs' shadows need their room: the cards stand apart by it.
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        // Each dialog keeps its own width, centred horizontally in the page.
        l->addWidget(dialog, 0, Qt::AlignHCenter);
        l->addWidget(plain, 0, Qt::AlignHCenter);
        sections->addWidget(new PageSection(t("Dialog", u"النافذة الحوارية"), nullptr, page));
    }

    // Segmented controls and switches.
    {
        // Each option pairs a key with its label, and a control is given the key of its selected
        // option.
        const QList<Segmented::Option> themes = {{QStringLiteral("system"), t("System", u"النظام")},
            {QStringLiteral("light"), t("Light", u"فاتح")}, {QStringLiteral("dark"), t("Dark", u"داكن")}};
        const QList<Segmented::Option> filter = {{QStringLiteral("all"), t("All", u"الكل")},
            {QStringLiteral("unread"), t("Unread", u"غير المقروء")}};
        auto *on = new TarnuSwitch(t("Check for updates automatically", u"التحقق من التحديثات تلقائيًا"));
        on->setChecked(true);
        auto *off = new TarnuSwitch(t("Show done", u"إظهار المنجز"));
        auto *disabled = new TarnuSwitch(t("Disabled", u"معطل"));
        disabled->setChecked(true);
        // This switch is checked and then disabled, to show the checked look in its disabled
        // state.
        disabled->setEnabled(false);
        auto *switches = column({on, off, disabled}, 10);
        switches->setMaximumWidth(360);
        sections->addWidget(
            new PageSection(t("Segmented control and switch", u"التبديل المقسّم والمفتاح"), nullptr,
                column({row({new Segmented(themes, QStringLiteral("light"), Segmented::Size::regular),
                                new Segmented(filter, QStringLiteral("all"), Segmented::Size::compact),
                                new Segmented(filter, QStringLiteral("none"), Segmented::Size::compact)},
                            12),
                           switches},
                    16)));
    }

    // Text fields.
    {
        auto *page = new QWidget;
        // The search field is linked to a flag that starts true. The other three fields get
        // FocusLink::none().
        auto *flag = owned(page, new FocusFlag);
        flag->setValue(true);
        auto *search = new TarnuField(
            t("Search ideas, comments and decisions", u"ابحث في الأفكار والتعليقات والقرارات"),
            {.symbol = QStringLiteral("magnifyingglass"),
                .style = Style::fieldSearch,
                .height = 44,
                .clearable = true},
            FocusLink::toBool(flag));
        search->setText(t("roadmap", u"خارطة الطريق"));
        auto *filter = new TarnuField(t("Filter ideas", u"تصفية الأفكار"),
            {.symbol = QStringLiteral("magnifyingglass"),
                .style = Style::field.sized(14),
                .height = 32,
                .clearable = true},
            FocusLink::none());
        // The reply field allows two lines and holds a long text, showing how text beyond its
        // lines is handled. The last field allows three lines and is left without text.
        auto *reply = new TarnuField(t("Reply…", u"ردّ…"), {.height = 36, .lines = 2}, FocusLink::none());
        reply->setText(
            t("Agreed. Let us keep the launch date and move the review to Thursday so that everyone "
              "has read the proposal first.",
                u"موافق. لنحافظ على موعد الإطلاق وننقل المراجعة إلى الخميس حتى يقرأ الجميع المقترح أولًا."));
        auto *empty = new TarnuField(
            t("Detail (optional)", u"التفاصيل (اختياري)"), {.height = 36, .lines = 3}, FocusLink::none());
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(4, 4, 4, 4);
        l->setSpacing(14);
        // Each pointer is cast to QWidget * so the braced list has a single element type to
        // deduce.
        for (QWidget *w : {static_cast<QWidget *>(search), static_cast<QWidget *>(filter),
                 static_cast<QWidget *>(reply), static_cast<QWidget *>(empty)})
            l->addWidget(w);
        // Caps the fields at 520 px so they do not stretch across a wide gallery.
        page->setMaximumWidth(520);
        sections->addWidget(new PageSection(t("Text field", u"حقل النص"), nullptr, page));
    }
}

// Unlike the mocks, this window is top level and gets a WindowChrome with a drawn frame, so its
// edges and buttons act on a real window.
QWidget *makeChromeDemoWindow()
{
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("main"));
    window->setWindowTitle(QStringLiteral("Tarnu"));
    window->resize(900, 560);
    window->setMinimumSize(560, 360);

    auto *root = new QWidget(window);
    // The layout sits on window and holds root with no margins, so root, which the chrome is
    // given, fills the whole window.
    auto *rootLayout = new QVBoxLayout(window);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->addWidget(root);
    new WindowChrome(WindowChrome::Frame::drawn, &ColorScheme::canvas, root);

    // The shared Router is passed to the sidebar header, so its collapse button sets the
    // visibility that showSidebar reads below.
    Router *router = Router::shared();
    auto *row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // This function-local static is read by the handle's getter and written by its setter, and it
    // keeps its value across repeated calls to this function.
    static double sidebarWidth = 240;
    auto *side = new Panel(&ColorScheme::surface, 0);
    side->setFixedWidth(int(sidebarWidth));
    auto *sl = new QVBoxLayout(side);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(0);
    sl->addWidget(sidebarHeader(router, Prefs::shared()));
    sl->addWidget(sidebarList({t("Today", u"اليوم"), t("Inbox", u"الوارد"), t("My actions", u"مهامي")}));
    auto *handle = new SplitHandle({[] { return sidebarWidth; },
                                       [side](const double &w) {
                                           sidebarWidth = w;
                                           side->setFixedWidth(int(std::lround(w)));
                                       }},
        {200, 320}, nullptr, Prefs::shared());
    row->addWidget(side);
    row->addWidget(handle);

    auto *content = new QWidget;
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    auto *search = new TarnuField(t("Search", u"بحث"),
        {.symbol = QStringLiteral("magnifyingglass"),
            .style = Style::field.sized(14),
            .height = 32,
            .clearable = true},
        FocusLink::none());
    // The search field is fixed at 240 px, so the top bar does not widen it.
    search->setFixedWidth(240);
    cl->addWidget(new TopBar(TopBar::Divider::none, new Txt(t("Today", u"اليوم"), Style::label), search,
        nullptr, nullptr, Prefs::shared(), WindowState::shared()));
    auto *body = new QWidget;
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(24, 16, 24, 24);
    bl->setSpacing(16);
    // The options here use the integer keys 1 and 2, and 1 is selected.
    bl->addWidget(new Segmented({{1, t("All", u"الكل")}, {2, t("Unread", u"غير المقروء")}}, 1,
                      Segmented::Size::compact),
        0, Qt::AlignLeading);
    bl->addWidget(new TarnuSwitch(t("Show done", u"إظهار المنجز")));
    bl->addWidget(
        new TarnuField(t("Write a reply…", u"اكتب ردًا…"), {.height = 36, .lines = 2}, FocusLink::none()));
    bl->addStretch(1);
    cl->addWidget(body, 1);
    row->addWidget(content, 1);

    // The panel and the handle are shown or hidden together, so no handle is left beside a hidden
    // sidebar.
    const auto showSidebar = [side, handle, router] {
        side->setVisible(router->sidebarVisible());
        handle->setVisible(router->sidebarVisible());
    };
    // The window is the connection's context, so the slot stops when the window is deleted.
    QObject::connect(router, &Router::sidebarVisibleChanged, window, showSidebar);
    // Called once by hand to apply the router's current state, since the signal fires only on
    // later changes.
    showSidebar();
    return window;
}

} // namespace tarnu
