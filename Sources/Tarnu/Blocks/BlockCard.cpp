/*
 * The card shown for one block is built and kept up to date here: a header row (accent dot, kind
 * label, author avatar and name, age, more-button) sits above a body chosen by block type. A new
 * record refreshes only the body unless an input of the header changed, while a copy or appearance
 * change refreshes both. One list of menu items feeds both the more-button and the context menu,
 * offering copy, report and delete; report and delete are sent as required writes with toasts.
 * Painting fills a continuous-cornered shape, with a cheap path for repaints clear of the corners,
 * and hover fades the border and the menu opacity.
 */
#include "Tarnu/Blocks/BlockCard.h"

#include "Tarnu/Base/Clock.h"
#include "Tarnu/Blocks/BlockLook.h"
#include "Tarnu/Blocks/BlockWrites.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/MenuButton.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Paint/Shapes.h"
#include "Tarnu/Session/Session.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Member.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

namespace {

Copy copyOf(const Objects &objects)
{
    return objects.prefs->copy();
}

QString myId(const Objects &objects)
{
    return Block::text(objects.session->me(), "_id");
}

// Milliseconds since 1970 as a date; none for a time no date can hold (beyond ±100 million days).
std::optional<QDateTime> dateOf(std::optional<double> ms)
{
    // A missing timestamp and one that wholeMs cannot make whole both end as nullopt before
    // QDateTime sees them.
    const std::optional<qint64> whole = ms ? Records::wholeMs(*ms) : std::nullopt;
    if (!whole)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*whole, Qt::UTC);
}

// The 7-point accent dot at the start of the header.
class AccentDot final : public QWidget {
public:
    explicit AccentDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(7, 7);
        Kit::follow(this);
    }
    // This is a pointer to a palette field, read through Kit::color at paint time so the dot
    // follows the current palette. refreshHeader sets it from the block's accent.
    BlockLook::PaletteColor color = &ColorScheme::blockLink;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Kit::color(color));
        p.drawEllipse(QRectF(rect()));
    }
};

// The header row. The kind label and the age always show whole; the author's name gives way
// first (BlockLook::divideHeader).
class HeaderRow final : public QWidget {
public:
    explicit HeaderRow(QWidget *parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // BlockCard fills these after making the children. Sizing and placement dereference every one
    // of them, so all must be set before the row is sized or shown.
    struct Parts {
        QWidget *dot = nullptr;
        Txt *label = nullptr;
        QWidget *avatar = nullptr;
        Txt *author = nullptr;
        Txt *separator = nullptr;
        Txt *time = nullptr;
        QWidget *menu = nullptr;
    } parts;

    BlockLook::HeaderParts widths() const
    {
        return {qreal(parts.label->sizeHint().width()), qreal(parts.author->sizeHint().width()),
            qreal(parts.separator->sizeHint().width()), qreal(parts.time->sizeHint().width())};
    }
    // The preferred width is what headerMinimum reserves, plus the avatar, author and separator
    // widths and three header gaps, so a row this wide shows the byline in full.
    QSize sizeHint() const override
    {
        const BlockLook::HeaderParts w = widths();
        return {int(std::ceil(BlockLook::headerMinimum(w) + BlockLook::kHeaderAvatar + w.author + w.separator
                    + 3 * BlockLook::kHeaderSpacing)),
            rowHeight()};
    }
    QSize minimumSizeHint() const override
    {
        // The minimum is only what headerMinimum reserves. Between this and the preferred width,
        // divideHeader decides whether the byline shows.
        return {int(std::ceil(BlockLook::headerMinimum(widths()))), rowHeight()};
    }
    // The texts changed: lay the row out again.
    void relayout()
    {
        // updateGeometry lets the card's layout see the new size hints. place repositions the
        // children at the current width at once, because the width may stay the same and then no
        // resize event would follow.
        updateGeometry();
        place();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void changeEvent(QEvent *e) override
    {
        QWidget::changeEvent(e);
        // Mirroring depends on isRightToLeft, so a direction change must re-place the children
        // even though the size is unchanged.
        if (e->type() == QEvent::LayoutDirectionChange)
            place();
    }

private:
    int rowHeight() const
    {
        // The menu button's fixed height counts too, so the row is never shorter than its 22
        // pixels.
        int h = parts.menu->height();
        for (const Txt *t : {parts.label, parts.author, parts.time})
            h = std::max(h, t->sizeHint().height());
        return h;
    }
    void place()
    {
        const BlockLook::HeaderWidths w = BlockLook::divideHeader(width(), widths());
        const bool rtl = isRightToLeft();
        const int h = height();
        // Placed from the leading edge, mirrored in right-to-left.
        const auto put = [&](QWidget *child, qreal x, qreal width, int height) {
            // Example: right-to-left at a row width of 300, a child 40.4 wide at x 10 gets cw 41
            // and left 300 − 10 − 41 = 249, the mirror of a left edge at 10.
            const int cw = int(std::ceil(width));
            const int left = rtl ? int(std::round(this->width() - x - cw)) : int(std::round(x));
            child->setGeometry(left, (h - height) / 2, cw, height);
        };
        constexpr qreal gap = BlockLook::kHeaderSpacing;
        put(parts.dot, 0, BlockLook::kHeaderDot, parts.dot->height());
        put(parts.label, BlockLook::kHeaderDot + gap, w.label, parts.label->sizeHint().height());
        // The rest from the trailing edge.
        qreal x = width() - BlockLook::kHeaderMenu;
        put(parts.menu, x, BlockLook::kHeaderMenu, parts.menu->height());
        x -= gap + w.time;
        put(parts.time, x, w.time, parts.time->sizeHint().height());
        // w.byline tells whether divideHeader left room for the author. When it is false, the
        // three byline widgets hide and the others keep their places.
        parts.avatar->setVisible(w.byline);
        parts.author->setVisible(w.byline);
        parts.separator->setVisible(w.byline);
        if (!w.byline)
            return;
        const qreal separator = parts.separator->sizeHint().width();
        x -= gap + separator;
        put(parts.separator, x, separator, parts.separator->sizeHint().height());
        x -= gap + w.author;
        put(parts.author, x, w.author, parts.author->sizeHint().height());
        x -= gap + BlockLook::kHeaderAvatar;
        put(parts.avatar, x, BlockLook::kHeaderAvatar, parts.avatar->height());
    }
};

} // namespace

BlockCard::BlockCard(const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_block(block)
    , m_rights(rights)
    , m_objects(objects)
{
    setAttribute(Qt::WA_Hover);
    // Readers meet each card as a group named by its kind and author.
    Accessible::setRole(this, QAccessible::Grouping);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_layout->setSpacing(12);

    auto *header = new HeaderRow(this);
    m_dot = new AccentDot(header);
    m_label = new Overline(QString(), header);
    m_label->setMaximumLines(1);
    m_avatar = new Avatar(QString(), std::nullopt, {.diameter = 16}, header);
    m_author = new Txt(QString(), Style::mutedCaption, header);
    m_author->setMaximumLines(1);
    m_separator = new Txt(QStringLiteral("·"), Style::faintCaption, header);
    m_time = new Txt(QString(), Style::faintCaption, header);
    m_time->setMaximumLines(1);
    // The more-button rests at kRestingMenuOpacity. MenuButton::attach asks for the items through
    // the lambda when the menu opens, so they reflect the block at that moment.
    m_menuButton = new IconButton(
        QStringLiteral("ellipsis"), copyOf(objects)[u"t.space.more"], std::nullopt, {.side = 24}, {}, header);
    m_menuButton->setFixedSize(24, 22);
    m_menuButton->setOpacity(kRestingMenuOpacity);
    MenuButton::attach(m_menuButton, [this] { return items(); }, {.minWidth = kMenuMinWidth});

    // The avatar beside the name and the dot between name and time only decorate.
    Accessible::setDecorative(m_avatar);
    Accessible::setDecorative(m_separator);
    header->parts = {m_dot, m_label, m_avatar, m_author, m_separator, m_time, m_menuButton};
    m_layout->addWidget(header);

    m_hoverFade.setOnStep([this] {
        // The opacity moves linearly from kRestingMenuOpacity at fade 0 to 1 at fade 1. update
        // repaints the border, whose colour mixes by the same fade value.
        m_menuButton->setOpacity(kRestingMenuOpacity + (1 - kRestingMenuOpacity) * m_hoverFade.value());
        update();
    });

    tarnuContextMenu(this, [this] { return items(); });
    // A copy change and the callback given to Kit::follow both rebuild the header and body.
    // refresh runs once here so the card is filled before it is first shown.
    connect(objects.prefs, &Prefs::copyChanged, this, &BlockCard::refresh);
    Kit::follow(this, [this] { refresh(); });
    refresh();
}

BlockCard::~BlockCard() = default;

BlockCard::Header BlockCard::headerOf(const JSON &block)
{
    // Header gathers every input the header texts and dot depend on. Comparing two of them is how
    // setBlock tells a header change from a body-only change.
    const QString type = Block::type(block);
    const JSON content = Block::content(block);
    return {type, BlockLook::accent(type, content), BlockLook::labelKey(type, content),
        Block::authorName(block), Block::authorImageUrl(block), Block::creationTime(block),
        BlockLook::isFinalDecision(block)};
}

void BlockCard::setBlock(const JSON &block)
{
    // A vote, a tick or an edited text changes the body alone: the header keeps its texts.
    const Header before = headerOf(m_block);
    m_block = block;
    // When any header input differs, refresh redoes both header and body. Otherwise refreshBody
    // alone updates the existing body in place, as long as its type is unchanged.
    if (headerOf(m_block) != before) {
        refresh();
        return;
    }
    refreshBody();
}

void BlockCard::setRights(const BlockRights &rights)
{
    // Equal rights leave the body untouched, so a RedrawnBody is not redrawn for nothing.
    if (rights == m_rights)
        return;
    m_rights = rights;
    if (m_body)
        m_body->setRights(rights);
}

bool BlockCard::reusable() const
{
    // A card holding the focus, itself or in any descendant, is never offered for reuse, since
    // reuse would replace the block under the focused widget.
    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == this || isAncestorOf(focus)))
        return false;
    // Only a comment's body is known to hold nothing once its reply field was never made.
    const auto *comment = qobject_cast<const CommentBody *>(m_body);
    return comment && comment->pristine();
}

void BlockCard::reuse(const JSON &block, const BlockRights &rights)
{
    // Hover is reset at once, without animation, because the reused card may not be under the
    // pointer.
    m_hover = false;
    m_hoverFade.jump(0);
    m_menuButton->setOpacity(kRestingMenuOpacity);
    m_block = block;
    auto *comment = qobject_cast<CommentBody *>(m_body);
    // Only a comment body of the same type is kept. In any other case the body is deleted and
    // m_bodyType cleared, so the refreshBody inside refresh makes a fresh one.
    if (!comment || Block::type(block) != m_bodyType) {
        // Another kind: its own body, made afresh.
        delete m_body;
        m_body = nullptr;
        m_bodyType.clear();
        m_rights = rights;
        refresh();
        return;
    }
    if (rights != m_rights) {
        m_rights = rights;
        comment->setRights(rights);
    }
    // The comment body receives the new record here, so only the header needs refreshing
    // afterwards.
    comment->takeBlock(block);
    refreshHeader();
    update();
}

quint32 ColorScheme::*BlockCard::accent() const
{
    return BlockLook::accent(Block::type(m_block), Block::content(m_block));
}

void BlockCard::refresh()
{
    refreshHeader();
    refreshBody();
    update();
}

void BlockCard::refreshHeader()
{
    const Copy copy = copyOf(m_objects);
    const QString type = Block::type(m_block);
    const JSON content = Block::content(m_block);
    // The cast relies on m_dot being the AccentDot made in the constructor. The same holds for the
    // HeaderRow reached through m_label's parent below.
    static_cast<AccentDot *>(m_dot)->color = BlockLook::accent(type, content);
    m_dot->update();
    m_label->setText(copy[BlockLook::labelKey(type, content)]);
    const QString author = Block::authorName(m_block);
    m_avatar->setPerson(author, Block::authorImageUrl(m_block));
    m_author->setUserText(author);
    // The age is the block's creation time measured against m_objects.clock's wall time. A missing
    // or out-of-range time gives copy.ago no date.
    m_time->setText(copy.ago(dateOf(Block::creationTime(m_block)), m_objects.clock->wallNow()));
    static_cast<HeaderRow *>(m_label->parentWidget())->relayout();
    m_menuButton->setHelp(copy[u"t.space.more"]);
    // Each card's menu button names its card: "More: Poll by Layla Haddad, “Which night?”". The
    // card's own words (or its age) tell apart two cards of one kind and author.
    const QString more = author.isEmpty()
        ? Copy::fill(copy[u"mac.a11y.cardMoreKind"], {{QStringLiteral("kind"), m_label->text()}})
        : Copy::fill(copy[u"mac.a11y.cardMore"],
            {{QStringLiteral("kind"), m_label->text()}, {QStringLiteral("name"), author}});
    const QString words = BlockLook::ownWords(content);
    // Example: with no own words and an age of "3h", Arabic copy gives more + "، 3h" and any other
    // gives more + ", 3h". With own words, "mac.a11y.about" combines more and the words.
    m_menuButton->setAccessibleName(words.isEmpty()
            ? (m_time->text().isEmpty()
                    ? more
                    : more + (copy.isArabic() ? QStringLiteral("، ") : QStringLiteral(", ")) + m_time->text())
            : Copy::fill(
                copy[u"mac.a11y.about"], {{QStringLiteral("what"), more}, {QStringLiteral("words"), words}}));
    m_menuButton->setAccessibleDescription(copy[u"mac.a11y.opensMenu"]);
    // The card's name always joins label and author, so an empty author leaves a trailing comma
    // and space.
    setAccessibleName(m_label->text() + QStringLiteral(", ") + author);
}

void BlockCard::refreshBody()
{
    const QString type = Block::type(m_block);
    // A body is kept only while the type is unchanged. The old body is deleted before the new one
    // is made, and a null body (a header-only type) adds nothing to the layout.
    if (m_body && type == m_bodyType) {
        m_body->setBlock(m_block);
        return;
    }
    delete m_body;
    m_body = BlockBodies::make(type, m_block, m_rights, m_objects);
    m_bodyType = type;
    if (m_body)
        m_layout->addWidget(m_body);
}

MenuItems BlockCard::items() const
{
    return items(m_block, m_rights, m_objects);
}

MenuItems BlockCard::items(const JSON &block, const BlockRights &rights, const Objects &objects)
{
    const Copy copy = copyOf(objects);
    // The items are built from the arguments alone, and each action captures the block and objects
    // by value, not the card, so the actions still work if the card is gone.
    MenuItems items;
    const std::optional<QString> text = Block::copyText(Block::content(block));
    if (text && !text->isEmpty()) {
        items << MenuItem(copy[u"mac.copyText"],
            [text = *text] {
                QClipboard *clipboard = QGuiApplication::clipboard();
                // The clipboard is cleared first, so no other format from an earlier copy stays
                // alongside the new text.
                clipboard->clear();
                clipboard->setText(text);
            },
            {.symbol = QStringLiteral("doc.on.doc")});
    }
    // Report entries appear only for other people's blocks. Delete appears for one's own blocks or
    // with edit rights, so one's own block in an editable space shows delete without report.
    const bool own = Block::isOwn(block, myId(objects));
    if (!own) {
        items << MenuItem::divider();
        items << MenuItem::header(copy[u"blocks.card.report"]);
        // Each label key is paired with the Latin-1 reason string sent in the report write.
        const std::pair<const char16_t *, const char *> reasons[] = {{u"blocks.card.reportSpam", "spam"},
            {u"blocks.card.reportAbuse", "abuse"}, {u"blocks.card.reportOther", "other"}};
        for (const auto &[key, reason] : reasons) {
            items << MenuItem(copy[key],
                [block, objects, reason = QString::fromLatin1(reason)] { report(block, reason, objects); },
                {.symbol = QStringLiteral("flag")});
        }
    }
    if (own || rights.canEdit) {
        items << MenuItem::divider();
        items << MenuItem(copy[u"t.delete"], [block, objects] { remove(block, objects); },
            {.symbol = QStringLiteral("trash"), .destructive = true});
    }
    return items;
}

void BlockCard::remove(const JSON &block, const Objects &objects)
{
    const QString id = Block::id(block);
    // When write returns false, the method stops here and no undo toast appears.
    if (!write(objects, BlockWrites::remove(block), {.required = true}))
        return;
    const Copy copy = copyOf(objects);
    // The undo outlives the card: it names the block by id alone.
    objects.toasts->show(copy[u"blocks.card.deleted"],
        Toasts::Action {copy[u"t.undoToast.action"],
            [id, objects] { write(objects, BlockWrites::restore(id), {.required = true}); }});
}

void BlockCard::report(const JSON &block, const QString &reason, const Objects &objects)
{
    // The toasts object is held through a QPointer because done may run after it is destroyed. The
    // thanks text is read now, in the current language.
    const QPointer<Toasts> toasts(objects.toasts);
    const QString thanks = copyOf(objects)[u"blocks.card.reported"];
    write(objects, BlockWrites::report(block, reason), {.required = true, .done = [toasts, thanks] {
                                                            if (toasts)
                                                                toasts->show(thanks);
                                                        }});
}

void BlockCard::paintEvent(QPaintEvent *e)
{
    //  ╭─────────────────────────────╮  radius 16, continuous corners
    //  │ ● LABEL      (a) name · 3h ⋯│  raised (outcomeSoft for a final decision)
    //  │ body                        │  1-pt border: line → lineMid with hover,
    //  ╰─────────────────────────────╯  outcome at 0.35 for a final decision
    QPainter p(this);
    const QRectF r = rect();
    const bool final = BlockLook::isFinalDecision(m_block);
    // A part of the body drawn again (a timer's tick, a row's hover) lies clear of the corners and
    // the border, where the card is one flat colour: no need to trace the whole outline for it.
    const QColor fill = Kit::color(final ? &ColorScheme::outcomeSoft : &ColorScheme::raised);
    // Example: with Radius::xl at 16, corner is ceil(25.6) + 1 = 27. A dirty rect inside the card
    // inset by 27 horizontally and 1 vertically, or the reverse, touches neither a rounded corner
    // nor the border, so a flat fill is enough.
    const int corner = int(std::ceil(Tokens::Radius::xl * 1.6)) + 1;
    if (rect().adjusted(corner, 1, -corner, -1).contains(e->rect())
        || rect().adjusted(1, corner, -1, -corner).contains(e->rect())) {
        p.fillRect(e->rect(), fill);
        return;
    }
    // A final decision keeps its outcome border at 0.35 whatever the hover. Only other cards blend
    // line to lineMid by the fade.
    if (final) {
        Paint::fillContinuous(p, r, Tokens::Radius::xl, fill);
        QColor border = Kit::color(&ColorScheme::outcome);
        border.setAlphaF(0.35f);
        Paint::strokeInside(p, r, Tokens::Radius::xl, 1, border);
        return;
    }
    Paint::fillContinuous(p, r, Tokens::Radius::xl, fill);
    Paint::strokeInside(p, r, Tokens::Radius::xl, 1,
        Paint::mix(Kit::color(&ColorScheme::line), Kit::color(&ColorScheme::lineMid), m_hoverFade.value()));
}

void BlockCard::enterEvent(QEnterEvent *e)
{
    setHover(true);
    QWidget::enterEvent(e);
}

void BlockCard::leaveEvent(QEvent *e)
{
    setHover(false);
    QWidget::leaveEvent(e);
}

void BlockCard::setHover(bool hover)
{
    // A repeated enter or leave is ignored, so the fade is not restarted from its target.
    if (hover == m_hover)
        return;
    m_hover = hover;
    m_hoverFade.animate(hover ? 1 : 0, kHoverSeconds, Ease::Out);
}

} // namespace tarnu
