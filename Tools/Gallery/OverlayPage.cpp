/*
 * Builds the gallery's overlay section as one PageSection holding three stacked parts: still
 * specimens of a menu card and tooltips, a toast specimen on a canvas patch, and live triggers
 * wired to the shared menu, context-menu and toast machinery. Each string is chosen by `t` when
 * its widget is built, so the section shows the language in force at that moment. `sampleMenu` is
 * handed to the live triggers as a function rather than as a built list.
 */
#include "OverlayPage.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Overlay/MenuSurface.h"
#include "Tarnu/Overlay/ToastOverlay.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Overlay/Tooltip.h"
#include "Tarnu/Paint/Shapes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QUuid>
#include <QVBoxLayout>

namespace tarnu {

namespace {

// Reads `Kit::arabic()` on every call; the Arabic text is a UTF-16 literal and the English text is
// UTF-8.
QString t(const char *en, const char16_t *ar)
{
    return Kit::arabic() ? QString::fromUtf16(ar) : QString::fromUtf8(en);
}

// One item of each kind the menu draws: a header, items with shortcuts, a checked item, a disabled
// item, a divider and a destructive item.
MenuItems sampleMenu()
{
    return {MenuItem::header(t("Space", u"المساحة")),
        MenuItem(t("Pin to sidebar", u"تثبيت في الشريط"), {}, {.symbol = "pin", .shortcut = "⌘P"}),
        MenuItem(t("Copy link", u"نسخ الرابط"), {}, {.symbol = "link", .shortcut = "⇧⌘C"}),
        MenuItem(t("Notifications", u"الإشعارات"), {}, {.symbol = "tray", .checked = true}),
        MenuItem(t("Archive", u"أرشفة"), {}, {.symbol = "archivebox", .enabled = false}), MenuItem::divider(),
        MenuItem(t("Move to trash", u"نقل إلى المهملات"), {}, {.symbol = "trash", .destructive = true})};
}

// A patch of canvas to show an overlay on, as a window would.
class Stage final : public QWidget {
public:
    explicit Stage(int height)
    {
        setFixedHeight(height);
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Fill and stroke share the 12-point radius; the 1-point stroke is drawn inside the
        // rectangle, so the border is not clipped at the widget's edges.
        Paint::fillContinuous(p, rect(), 12, Kit::color(&ColorScheme::canvas));
        Paint::strokeInside(p, rect(), 12, 1, Kit::color(&ColorScheme::line));
    }
};

QWidget *stillOverlays()
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The card brings its own 40-point margin for the shadows.
    l->addWidget(MenuSurface::specimen(sampleMenu(), 1, 216, w), 0, Qt::AlignTop);

    auto *tips = new QWidget(w);
    auto *tl = new QVBoxLayout(tips);
    // The 40-point top margin matches the card's shadow margin, so the first tooltip lines up with
    // the card's visible top edge.
    tl->setContentsMargins(0, 40, 0, 0);
    tl->setSpacing(14);
    auto addTip = [&](const QString &text, const QString &keys) {
        auto *v = new TooltipView(tips);
        v->setContent(text, keys);
        // Fixing the size to `sizeFor` makes the layout give each tooltip exactly its content's
        // size.
        v->setFixedSize(v->sizeFor(text, keys));
        v->settle();
        v->show();
        tl->addWidget(v, 0, Qt::AlignLeading);
    };
    addTip(t("New idea", u"فكرة جديدة"), QStringLiteral("⌘N"));
    addTip(t("Search everything", u"ابحث في كل شيء"), QStringLiteral("⌘K"));
    // An empty key string shows a tooltip that has no shortcut.
    addTip(t("Close", u"إغلاق"), QString());
    tl->addStretch(1);
    l->addWidget(tips, 0, Qt::AlignTop);
    l->addStretch(1);
    return w;
}

QWidget *stillToast()
{
    // A fresh UUID identifies the specimen; the overlay is laid out to fill the 96-point stage,
    // and it shows the toast there.
    auto *stage = new Stage(96);
    auto *overlay = new ToastOverlay(stage, Toasts::shared());
    overlay->showSpecimen({QUuid::createUuid(), t("Idea moved to the trash", u"نُقلت الفكرة إلى المهملات"),
        t("Undo", u"تراجع")});
    auto *l = new QVBoxLayout(stage);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(overlay);
    return stage;
}

QWidget *liveTriggers()
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    auto *buttons = new QWidget(w);
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(10);
    auto *menu = new TarnuButton(t("Open a menu", u"افتح قائمة"), QStringLiteral("ellipsis"),
        TarnuButton::Kind::soft, TarnuButton::Size::compact);
    // The 216 minimum width matches the still specimen above, so the live menu and the card can be
    // compared.
    MenuButton::attach(menu, sampleMenu, {.minWidth = 216, .help = t("More", u"المزيد"), .shortcut = "⌘."});
    auto *toast = new TarnuButton(
        t("Show a toast", u"اعرض إشعارًا"), TarnuButton::Kind::soft, TarnuButton::Size::compact);
    tip(toast, t("Shows for five seconds", u"يظهر خمس ثوانٍ"));
    // With the button as context, the connection ends when the button is destroyed; the toast's
    // Undo action shows a second toast of its own.
    QObject::connect(toast, &QAbstractButton::clicked, toast, [] {
        Toasts::shared()->show(t("Idea archived", u"أُرشفت الفكرة"),
            Toasts::Action {t("Undo", u"تراجع"), [] { Toasts::shared()->show(t("Restored", u"استُعيدت")); }});
    });
    bl->addWidget(menu);
    bl->addWidget(toast);
    bl->addStretch(1);
    col->addWidget(buttons);

    auto *area = new Stage(96);
    auto *hint = new Txt(t("Right-click here for a context menu", u"انقر بالزر الأيمن هنا لقائمة السياق"),
        Style::mutedCaption);
    // Right-clicking anywhere on the stage opens the same sample menu.
    tarnuContextMenu(area, sampleMenu);
    // The live toast shows at the bottom of this area, over the hint.
    auto *al = new QGridLayout(area);
    al->setContentsMargins(0, 0, 0, 0);
    auto *hintBox = new QWidget;
    auto *hl = new QVBoxLayout(hintBox);
    hl->setContentsMargins(16, 12, 16, 12);
    hl->addWidget(hint);
    // The hint and the overlay share grid cell 0,0, so the overlay spans the whole stage.
    al->addWidget(hintBox, 0, 0, Qt::AlignTop | Qt::AlignLeading);
    al->addWidget(new ToastOverlay(area, Toasts::shared()), 0, 0);
    col->addWidget(area);
    return w;
}

} // namespace

QWidget *overlaySection()
{
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    // Spacing of 16 separates the three parts; the PageSection is given a null second argument.
    l->setSpacing(16);
    l->addWidget(stillOverlays());
    l->addWidget(stillToast());
    l->addWidget(liveTriggers());
    return new PageSection(
        t("Menus, tooltips and toasts", u"القوائم والتلميحات والإشعارات"), nullptr, content);
}

} // namespace tarnu
