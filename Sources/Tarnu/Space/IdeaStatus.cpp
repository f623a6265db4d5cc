/*
 * Maps an idea's status to how it looks and what it is called, and draws it in two forms.
 * StatusDot is a small disc or ring, as in rows; StatusTag is a capsule with the status name and
 * an optional chevron. IdeaStatus::look is the one table both forms draw from, all lists the four
 * statuses in menu order, and nameKey builds the copy key for a status's name. StatusMenu is the
 * button over a tag: it keeps the room and idea and refreshes its enabled state, visibility and
 * texts from them and the copy. On click it shows a menu whose choice writes an ideas:setStatus
 * request.
 */
#include "Tarnu/Space/IdeaStatus.h"

#include "Tarnu/Base/Symbols.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/MenuController.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Shared/Write.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Room.h"

#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace tarnu {

namespace IdeaStatus {

const QStringList &all()
{
    // A function-local static, built once on the first call. Its order is the order of the status
    // items in both menus.
    static const QStringList statuses {QStringLiteral("open"), QStringLiteral("exploring"),
        QStringLiteral("decided"), QStringLiteral("parked")};
    return statuses;
}

Look look(const QString &status)
{
    // Any status not named below, "open" among them, keeps the Look's default dot with the neutral
    // tag fill and ink.
    Look l;
    l.tagFill = &ColorScheme::fill;
    l.tagInk = &ColorScheme::ink2;
    if (status == u"exploring") {
        l.dot = Dot::ring;
        l.dotColor = &ColorScheme::accent;
    } else if (status == u"decided") {
        l.dot = Dot::disc;
        l.dotColor = &ColorScheme::outcome;
        l.tagFill = &ColorScheme::outcomeSoft;
        l.tagInk = &ColorScheme::outcome;
    } else if (status == u"parked") {
        l.dot = Dot::disc;
        l.dotColor = &ColorScheme::lineMid;
    }
    return l;
}

QString nameKey(const QString &status)
{
    // The status goes into the key as given, so "decided" reads ws.ideaStatus.decided.
    return QStringLiteral("ws.ideaStatus.") + status;
}

MenuItems menuItems(const QString &current, const Copy &copy, std::function<void(QString)> choose)
{
    MenuItems items;
    for (const QString &status : all()) {
        items << MenuItem(
            copy[nameKey(status)], [choose, status] { choose(status); }, {.checked = status == current});
    }
    return items;
}

Args setStatusArgs(const JSON &idea, const QString &status)
{
    Args args;
    args.insert(QStringLiteral("ideaId"), Idea::id(idea));
    args.insert(QStringLiteral("status"), status);
    return args;
}

} // namespace IdeaStatus

// ---- StatusDot ------------------------------------------------------------------------------------

void StatusDot::paint(QPainter &p, QPointF topLeft, const QString &status)
{
    //  decided: disc `outcome` · exploring: 1.5 ring `accent` · parked: disc `lineMid` · else clear
    const IdeaStatus::Look l = IdeaStatus::look(status);
    // A status without a dot draws nothing and leaves the painter untouched. Otherwise save and
    // restore keep the caller's pen, brush and hints.
    if (l.dot == IdeaStatus::Dot::none)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = Kit::color(l.dotColor);
    const QRectF box(topLeft, QSizeF(kSide, kSide));
    if (l.dot == IdeaStatus::Dot::disc) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(box);
    } else {
        constexpr qreal stroke = 1.5;
        p.setPen(QPen(color, stroke));
        p.setBrush(Qt::NoBrush);
        // The ring's box is inset by half the stroke so the 1.5-point line stays inside the kSide
        // square, with the same outer size as the disc.
        p.drawEllipse(box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
    }
    p.restore();
}

// ---- StatusTag ------------------------------------------------------------------------------------

namespace {

constexpr qreal kChevronSize = 7.5;
constexpr qreal kGap = 4;

} // namespace

QSizeF StatusTag::size(const QString &name, bool chevron)
{
    qreal w = tarnu::metrics(Style::statusTag).horizontalAdvance(name) + kPadding * 2;
    if (chevron)
        w += kGap + Symbols::boxSide(kChevronSize);
    // The width is rounded up to whole points so that toSize in sizeHint loses nothing; the height
    // is fixed.
    return {std::ceil(w), kHeight};
}

void StatusTag::paint(
    QPainter &p, const QRectF &box, const QString &status, const QString &name, bool chevron)
{
    //  ( ─8─ Name ─4─ ⌄ ─8─ )   20 high, capsule in the status's tag fill, text in its tag ink
    const IdeaStatus::Look l = IdeaStatus::look(status);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillPath(Paint::capsule(box), Kit::color(l.tagFill));
    const QColor ink = Kit::color(l.tagInk);
    const bool rtl = p.layoutDirection() == Qt::RightToLeft;
    const qreal chevronSide = chevron ? Symbols::boxSide(kChevronSize) : 0;
    // The text takes the box less the padding on both sides, and with a chevron also less the gap
    // and the chevron square. The text is centred within that space.
    const qreal textWidth = box.width() - kPadding * 2 - (chevron ? kGap + chevronSide : 0);
    QRectF text(box.x() + kPadding, box.y(), textWidth, box.height());
    // The chevron is centred vertically and sits kGap after the text in a left-to-right layout.
    QRectF mark(text.right() + kGap, box.y() + (box.height() - chevronSide) / 2, chevronSide, chevronSide);
    // In right-to-left, the text moves against the right padding and the chevron goes to its left,
    // kGap away.
    if (rtl) {
        text.moveLeft(box.right() - kPadding - textWidth);
        mark.moveRight(text.left() - kGap);
    }
    p.setFont(tarnu::font(Style::statusTag));
    p.setPen(ink);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(text, name, option);
    if (chevron) {
        // The reduced opacity applies only to the chevron; restore below puts it back.
        p.setOpacity(0.7);
        Symbols::paint(p, mark, QStringLiteral("chevron.down"), kChevronSize, ink, Symbols::Weight::Bold);
    }
    p.restore();
}

// ---- StatusMenu -----------------------------------------------------------------------------------

StatusMenu::StatusMenu(const JSON &room, const JSON &idea, const Objects &objects, QWidget *parent)
    : QAbstractButton(parent)
    , m_room(room)
    , m_idea(idea)
    , m_objects(objects)
{
    KeyboardFocus::install();
    setObjectName(QStringLiteral("statusMenu"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    Kit::follow(this);
    // A click opens the menu at the status shown now; open itself refuses without the edit right.
    connect(this, &QAbstractButton::clicked, this, [this] { open(shownStatus()); });
    Accessible::setOpensMenu(this);
    // The texts follow copy changes by refreshing.
    connect(m_objects.prefs, &Prefs::copyChanged, this, &StatusMenu::refresh);
    refresh();
}

void StatusMenu::setRecords(const JSON &room, const JSON &idea)
{
    if (room == m_room && idea == m_idea)
        return;
    m_room = room;
    m_idea = idea;
    refresh();
}

QString StatusMenu::shownStatus() const
{
    return Idea::status(m_idea);
}

bool StatusMenu::editable() const
{
    return Room::canEdit(m_room);
}

void StatusMenu::refresh()
{
    const bool edit = editable();
    const QString status = shownStatus();
    // Only an editor's tag is a control; everyone else sees a label that takes no focus.
    setEnabled(edit);
    setFocusPolicy(edit ? Qt::StrongFocus : Qt::NoFocus);
    // A reader without the edit right sees no tag for an open idea: it is hidden here and given a
    // zero size hint in sizeHint.
    setVisible(edit || status != u"open");
    const QString name = m_objects.prefs->copy()[IdeaStatus::nameKey(status)];
    setText(name);
    setAccessibleName(name);
    // Said in words too: this desktop's readers are not told of the has-popup state.
    setAccessibleDescription(edit ? m_objects.prefs->copy()[u"mac.a11y.opensMenu"] : QString());
    // updateGeometry lets the layout pick up the new size hint, since the name's width sets the
    // tag's width.
    updateGeometry();
    update();
}

MenuItems StatusMenu::items(const QString &current) const
{
    const Copy copy = m_objects.prefs->copy();
    // The idea and objects are copied into the action, so a choice writes for the idea shown when
    // the menu opened, even if setRecords changes the button meanwhile.
    const JSON idea = m_idea;
    const Objects objects = m_objects;
    return IdeaStatus::menuItems(current, copy, [idea, objects](const QString &status) {
        // Nothing changes here: the tag follows when the list brings the idea's new status.
        write(objects, {QStringLiteral("ideas:setStatus"), IdeaStatus::setStatusArgs(idea, status)});
    });
}

void StatusMenu::open(const QString &current)
{
    if (!editable())
        return;
    m_objects.menus->show(items(current), this, 160);
}

QSize StatusMenu::sizeHint() const
{
    // A reader sees no tag for an open idea.
    if (!editable() && shownStatus() == u"open")
        return {0, 0};
    // Editors get room for the chevron; readers get the bare name.
    return StatusTag::size(text(), editable()).toSize();
}

void StatusMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The painter takes the widget's direction because StatusTag::paint reads it to mirror the
    // text and the chevron.
    p.setLayoutDirection(layoutDirection());
    StatusTag::paint(p, QRectF(rect()), shownStatus(), text(), editable());
    // The focus capsule is inset one point so the 2-point pen stays inside the widget.
    if (KeyboardFocus::shows(this) && editable()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Kit::colors().focus(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(Paint::capsule(QRectF(rect()).adjusted(1, 1, -1, -1)));
    }
}

} // namespace tarnu
