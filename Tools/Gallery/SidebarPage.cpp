/*
 * Builds the gallery's sidebar section: a 240-wide strip painted in the surface color holds
 * sidebar rows and section headers in several states, and beside it a row of space glyphs at
 * several sizes. Each row and header is a real sidebar widget fed sample values. The rows also
 * take `Prefs::shared()`. Strings are picked by language when the section is built.
 */
#include "SidebarPage.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/PageSection.h"
#include "Tarnu/Kit/SpaceGlyph.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Sidebar/SidebarHeader.h"
#include "Tarnu/Sidebar/SidebarRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnu {

namespace {

// Reads `Kit::arabic()` on every call; the Arabic text is UTF-16 and the English text is UTF-8.
QString t(const char *en, const char16_t *ar)
{
    return Kit::arabic() ? QString::fromUtf16(ar) : QString::fromUtf8(en);
}

// A strip of the sidebar's surface, 240 wide, as the window shows it.
class Surface final : public QWidget {
public:
    Surface()
    {
        setFixedWidth(240);
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // A plain square fill with no rounding or border, as the sidebar's own background.
        p.fillRect(rect(), Kit::color(&ColorScheme::surface));
    }
};

} // namespace

QWidget *sidebarSection()
{
    auto *surface = new Surface;
    auto *list = new QVBoxLayout(surface);
    // Margins of 10 on each side, 0 at the top and 12 at the bottom; a spacing of 1 keeps the rows
    // nearly touching.
    list->setContentsMargins(10, 0, 10, 12);
    list->setSpacing(1);
    // The first three rows use symbol icons and the shortcuts ⌘1 to ⌘3: one selected, one with a
    // count of 12 and unread, and one plain.
    list->addWidget(new SidebarRow(t("Today", u"اليوم"), {.selected = true}, std::nullopt,
        QStringLiteral("⌘1"), SidebarRow::symbol(QStringLiteral("sun.max")), {}, Prefs::shared()));
    list->addWidget(new SidebarRow(t("Inbox", u"الوارد"), {.count = 12, .unread = true}, std::nullopt,
        QStringLiteral("⌘2"), SidebarRow::symbol(QStringLiteral("tray")), {}, Prefs::shared()));
    list->addWidget(new SidebarRow(t("My actions (hover: hint)", u"مهامي (مرّر: التلميح)"), {}, std::nullopt,
        QStringLiteral("⌘3"), SidebarRow::symbol(QStringLiteral("checklist")), {}, Prefs::shared()));
    list->addWidget(new SidebarHeader(
        t("Pinned", u"المثبتة"), SidebarHeader::State::open, [](bool) {}, nullptr));
    // The title is kept in a variable so that the row's text, its glyph and the glyphs beside the
    // strip all come from the same string.
    const QString roadmap = t("Product roadmap", u"خارطة المنتج");
    list->addWidget(new SidebarRow(roadmap, {.unread = true}, std::nullopt, std::nullopt,
        SidebarRow::glyph(roadmap), {}, Prefs::shared()));
    list->addWidget(new SidebarHeader(
        t("Spaces (hover: +)", u"المساحات (مرّر: +)"), SidebarHeader::State::open, [](bool) {},
        new IconButton(
            QStringLiteral("plus"), t("New space", u"مساحة جديدة"), QStringLiteral("⌘N"), {.side = 22})));
    const QString design = t("Design system refresh", u"تحديث نظام التصميم");
    list->addWidget(new SidebarRow(design, {.selected = true, .unread = true}, std::nullopt, std::nullopt,
        SidebarRow::glyph(design), {}, Prefs::shared()));
    // A row with an empty title and a glyph made from an empty string shows how the sidebar
    // handles a space with no name.
    list->addWidget(new SidebarRow(
        QString(), {}, std::nullopt, std::nullopt, SidebarRow::glyph(QString()), {}, Prefs::shared()));
    list->addWidget(new SidebarHeader(
        t("Closed section", u"قسم مغلق"), SidebarHeader::State::closed, [](bool) {}, nullptr));

    auto *glyphs = new QWidget;
    auto *glyphRow = new QHBoxLayout(glyphs);
    glyphRow->setContentsMargins(0, 0, 0, 0);
    glyphRow->setSpacing(12);
    // The same title appears at side 18 both plain and selected, then a title with leading spaces
    // at 28 and an empty title at 40.
    glyphRow->addWidget(new SpaceGlyph(roadmap, {.side = 18}), 0, Qt::AlignVCenter);
    glyphRow->addWidget(new SpaceGlyph(roadmap, {.side = 18, .selected = true}), 0, Qt::AlignVCenter);
    glyphRow->addWidget(new SpaceGlyph(QStringLiteral("  launch"), {.side = 28}), 0, Qt::AlignVCenter);
    glyphRow->addWidget(new SpaceGlyph(QString(), {.side = 40}), 0, Qt::AlignVCenter);
    glyphRow->addStretch(1);

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // The strip keeps its fixed width at stretch 0, while the glyph row takes stretch 1 and
    // absorbs the remaining width.
    row->addWidget(surface, 0, Qt::AlignTop);
    row->addWidget(glyphs, 1, Qt::AlignTop);
    return new PageSection(t("Sidebar", u"الشريط الجانبي"), nullptr, content);
}

} // namespace tarnu
