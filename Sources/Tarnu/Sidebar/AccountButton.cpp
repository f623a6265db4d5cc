/*
 * Paints the sidebar's account row itself and keeps one child Avatar widget, which placeAvatar
 * positions on resize and on a change of layout direction. refresh loads the user's name and
 * picture into the avatar from Session::me whenever meChanged fires. paintEvent and sizeHint read
 * the name back from the avatar, so the avatar is the one store of what the row shows. A click
 * builds the menu afresh through items() and hands it to the MenuController, so its titles and
 * check marks reflect the preferences at the moment of the click.
 */
#include "Tarnu/Sidebar/AccountButton.h"

#include "Tarnu/Base/Opener.h"
#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Commands/OpenSettings.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/RowPaint.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Paint/Direction.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shared/Links.h"
#include "TarnuCore/Async.h"
#include "TarnuCore/Records/Member.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTextOption>

#include <cmath>

namespace tarnu {

namespace {

constexpr qreal kPadding = 6;
constexpr qreal kGap = 8;
constexpr qreal kAvatar = 22;
constexpr qreal kChevronSize = 9;
constexpr qreal kMinSpace = Tokens::Row::minSpace;
constexpr qreal kRadius = 8;

struct ThemeChoice {
    const char *value;
    const char *suffix;
};
// Each theme value is paired with the copy-key suffix of its title, looked up under
// "t.settingsPage."; the menu shows the three in this order.
constexpr ThemeChoice kThemes[] = {{"system", "themeSystem"}, {"light", "themeLight"}, {"dark", "themeDark"}};

} // namespace

AccountButton::AccountButton(Required<Session> session, Required<Router> router, Required<Prefs> prefs,
    Required<MenuController> menus, QWidget *parent)
    : SidebarButton(parent)
    , m_session(session)
    , m_router(router)
    , m_prefs(prefs)
    , m_menus(menus)
{
    setFixedHeight(kHeight);
    m_avatar = new Avatar(QString(), std::nullopt, {.diameter = kAvatar}, this);
    // The button is named after the user; the avatar beside the name only decorates it.
    Accessible::setDecorative(m_avatar);
    // Mouse events pass through the avatar to the button underneath, so a click anywhere on the
    // row opens the menu.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, &AccountButton::openMenu);
    connect(m_session, &Session::meChanged, this, &AccountButton::refresh);
    Kit::follow(this);
    // Fills the avatar and the accessible name before any meChanged arrives.
    refresh();
}

QString AccountButton::name(const JSON &me)
{
    return Records::text(me, "name").value_or(QString());
}

std::optional<QString> AccountButton::avatarUrl(const JSON &me)
{
    // A custom address wins even when it is empty; only its absence falls through to "imageUrl".
    if (auto custom = Records::text(me, "customAvatarUrl"))
        return custom;
    return Records::text(me, "imageUrl");
}

void AccountButton::refresh()
{
    const JSON me = m_session->me();
    m_avatar->setPerson(name(me), avatarUrl(me));
    setAccessibleName(name(me));
    update();
}

MenuItems AccountButton::items() const
{
    const Copy copy = m_prefs->copy();
    // The rows are handed to the menu controller, which keeps them past this button (a row runs
    // once the menu has closed) and past whoever gave the button its objects: each row holds
    // its object weakly and does nothing once it is gone.
    const QPointer<Prefs> prefs = m_prefs.get();
    const QPointer<Router> router = m_router.get();
    const QPointer<Session> session = m_session.get();
    MenuItems items;
    // The settings row calls a free function and captures nothing, so it needs no weak guard.
    items << MenuItem(copy[u"t.shell.settings"], [] { openSettings(); },
        {.symbol = QStringLiteral("gearshape"), .shortcut = QStringLiteral("⌘,")});
    items << MenuItem(copy[u"t.shell.search"],
        [router] {
            if (router)
                router->go(Destination::search());
        },
        {.symbol = QStringLiteral("magnifyingglass"), .shortcut = QStringLiteral("⇧⌘F")});
    items << MenuItem::divider();
    items << MenuItem::header(copy[u"t.settingsPage.theme"]);
    // The check marks are computed now, against m_prefs. With theme "dark", only the third row is
    // checked; a theme outside the three leaves all three unchecked.
    for (const ThemeChoice &choice : kThemes) {
        const QString value = QString::fromLatin1(choice.value);
        items << MenuItem(copy[QStringLiteral("t.settingsPage.") + QLatin1String(choice.suffix)],
            [prefs, value] {
                if (prefs)
                    prefs->setTheme(value);
            },
            {.checked = m_prefs->theme() == value});
    }
    items << MenuItem::header(copy[u"t.settingsPage.language"]);
    // Any locale other than "ar" checks English, so exactly one of the two language rows is
    // checked.
    items << MenuItem(QStringLiteral("English"),
        [prefs] {
            if (prefs)
                prefs->setLocale(QStringLiteral("en"));
        },
        {.checked = m_prefs->locale() != u"ar"});
    items << MenuItem(QStringLiteral("العربية"),
        [prefs] {
            if (prefs)
                prefs->setLocale(QStringLiteral("ar"));
        },
        {.checked = m_prefs->locale() == u"ar"});
    items << MenuItem::divider();
    items << MenuItem(copy[u"mac.manageAccount"],
        [] { Opener::openOwn(siteLink(Links::site(), QStringLiteral("settings"))); },
        {.symbol = QStringLiteral("arrow.up.forward.square")});
    items << MenuItem(copy[u"t.shell.signOut"],
        [session] {
            // Runs on by itself; the menu and even this button may be gone before it ends.
            if (session)
                fireAndForget(session->signOut());
        },
        {.symbol = QStringLiteral("rectangle.portrait.and.arrow.right")});
    return items;
}

void AccountButton::openMenu()
{
    // The anchor is passed as a QPointer, which turns null if the button is destroyed.
    m_menus->show(items(), QPointer<QWidget>(this), kMenuWidth);
}

QSize AccountButton::sizeHint() const
{
    const QFontMetricsF fm = tarnu::metrics(Style::rowTitleStrong);
    // Ideal width: the padding on both sides, the avatar, the gap, the name's advance in the
    // strong row style, the minimum space and the chevron's box. A name 60 wide gives 6 + 6 + 22 +
    // 8 + 60 + kMinSpace + the box.
    const qreal w = kPadding * 2 + kAvatar + kGap + fm.horizontalAdvance(m_avatar->name()) + kMinSpace
        + Symbols::boxSide(kChevronSize);
    return {int(std::ceil(w)), kHeight};
}

QSize AccountButton::minimumSizeHint() const
{
    // The minimum keeps only the avatar between the paddings; paintEvent then gives the name zero
    // or little width.
    return {int(kPadding * 2 + kAvatar), kHeight};
}

void AccountButton::placeAvatar()
{
    // The rectangle is laid out left to right and mirrored for right-to-left, which puts the
    // avatar kPadding from the right edge.
    const QRectF r = Paint::mirrored(
        QRectF(kPadding, (height() - kAvatar) / 2, kAvatar, kAvatar), width(), isRightToLeft());
    m_avatar->move(int(std::round(r.x())), int(std::round(r.y())));
}

void AccountButton::resizeEvent(QResizeEvent *)
{
    placeAvatar();
}

void AccountButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LayoutDirectionChange)
        placeAvatar();
    // The base class still receives every event, including this one after the avatar has moved.
    SidebarButton::changeEvent(e);
}

void AccountButton::paintEvent(QPaintEvent *)
{
    //  ┌─6─(avatar 22)─8─Name (Zain-Bold 14, ink)……──≥4──⇅ (9 pt semibold, inkFaint)─6─┐ 32 high
    //  └────────────────────────────────────────────────────────────────────────────────┘ radius 8,
    //    hover overlay faded in while hovered
    RowPaint paint(this);
    auto &[p, c, rtl, w, h] = paint;
    const QRectF all(0, 0, w, h);
    // The hover and press background is painted first, under the chevron and the name.
    paintStates(p, all, kRadius);

    const qreal chevronSide = Symbols::boxSide(kChevronSize);
    // The chevron is placed from the right edge in left-to-right terms and mirrored like
    // everything else.
    const qreal chevronX = w - kPadding - chevronSide;
    Symbols::paint(p,
        Paint::mirrored(QRectF(chevronX, (h - chevronSide) / 2, chevronSide, chevronSide), w, rtl),
        QStringLiteral("chevron.up.chevron.down"), kChevronSize, c.block(&ColorScheme::inkFaint),
        Symbols::Weight::Semibold);

    const qreal nameX = kPadding + kAvatar + kGap;
    // The name stops kMinSpace before the chevron and clamps to zero when the row is too narrow,
    // as it is at the minimum width.
    const qreal nameWidth = std::max<qreal>(0, chevronX - kMinSpace - nameX);
    UserTexts::paintLine(p, Paint::mirrored(QRectF(nameX, 0, nameWidth, h), w, rtl), m_avatar->name(),
        Style::rowTitleStrong, rtl);
}

} // namespace tarnu
