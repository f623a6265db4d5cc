#include "Tarnu/Space/IdeaDetail.h"

#include "Tarnu/AddBlock/AddBlockMenu.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/BlockLook.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Body/BodyView.h"
#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Card.h"
#include "Tarnu/Kit/ColumnScroll.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/KeyboardFocus.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/Skeleton.h"
#include "Tarnu/Kit/TabStops.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Space/BlockColumn.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Space/IdeaStatus.h"
#include "TarnuCore/Records/Block.h"
#include "TarnuCore/Records/Idea.h"
#include "TarnuCore/Records/Room.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>

namespace tarnu {

namespace {

// The scrolled content: the canvas behind the padded column.
class Canvas final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Kit::color(&ColorScheme::canvas));
    }
};

// Long bodies are read on this one thread, kept for the run. The allocator gives each thread
// that allocates an arena of its own and keeps what is freed there for that arena: read on
// whichever thread of the shared pool was free, each open of a long idea could leave a further
// arena holding the size of its body.
QThreadPool *bodyReader()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        p->setObjectName(QStringLiteral("tarnu-body-reader"));
        return p;
    }();
    return pool;
}

QWidget *stackOf(QWidget *parent, int spacing, QVBoxLayout **layout)
{
    auto *w = new QWidget(parent);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    if (layout)
        *layout = l;
    return w;
}

} // namespace

IdeaDetail::IdeaDetail(const JSON &room, const JSON &idea, int index, const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_room(room)
    , m_idea(idea)
    , m_index(index)
    , m_objects(objects)
    , m_blocks(new Live(objects.backend, this))
    , m_bodies(new Live(objects.backend, this))
{
    setObjectName(QStringLiteral("ideaDetail"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // At most kMaxWidth wide, centred in the area, its pieces 28 apart; the area's own
    // coordinates hold every piece, so an idea of any number of blocks scrolls to its end.
    m_scroll = new ColumnScroll({kMaxWidth, kHorizontalPadding, kVerticalPadding, 28}, this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control inside the area, never to the area itself; a press on the
    // column where no control takes the keyboard (the margins, a card's blank space) gives it to
    // the area, so the page keys, Home and End scroll the column from there.
    m_scroll->setFocusPolicy(Qt::ClickFocus);
    outer->addWidget(m_scroll);

    auto *canvas = new Canvas();
    canvas->setObjectName(QStringLiteral("ideaDetailContent"));
    m_scroll->setWidget(canvas);
    m_column = canvas;

    // Header: position and status, title, body, author.
    QVBoxLayout *header = nullptr;
    m_header = stackOf(m_column, 12, &header);
    auto *top = new QHBoxLayout();
    top->setSpacing(8);
    m_position = new Overline(QString(), m_header);
    m_status = new StatusMenu(m_room, m_idea, m_objects, m_header);
    top->addWidget(m_position, 0, Qt::AlignVCenter);
    top->addWidget(m_status, 0, Qt::AlignVCenter);
    top->addStretch(1);
    header->addLayout(top);

    // The title and the description can be selected and copied, with the mouse or, once Tab has
    // brought the keyboard to them, with the arrow keys.
    m_title = new UserText(Style::display, m_header);
    m_title->setObjectName(QStringLiteral("ideaTitle"));
    m_title->setFocusPolicy(Qt::StrongFocus);
    // The title heads the idea: readers list it among the page's headings and jump to it.
    Accessible::setWidgetRole(m_title, QAccessible::Heading);
    header->addWidget(m_title);

    m_body = new BodyView(m_objects.prefs, m_header);
    m_body->setObjectName(QStringLiteral("ideaBody"));
    m_body->hide();
    header->addWidget(m_body);
    m_description = new UserText(Style::secondaryBodyLg, m_header);
    m_description->setObjectName(QStringLiteral("ideaDescription"));
    m_description->setFocusPolicy(Qt::StrongFocus);
    m_description->hide();
    header->addWidget(m_description);
    QVBoxLayout *loading = nullptr;
    m_bodyLoading = stackOf(m_header, 9, &loading);
    m_bodyLoading->setObjectName(QStringLiteral("bodyPlaceholder"));
    loading->addWidget(new Skeleton({.height = 12, .radius = 5}, m_bodyLoading));
    loading->addWidget(
        new Skeleton({.width = 280, .height = 12, .radius = 5}, m_bodyLoading), 0, Qt::AlignLeading);
    header->addWidget(m_bodyLoading);

    auto *author = new QHBoxLayout();
    author->setSpacing(6);
    m_avatar = new Avatar(QString(), std::nullopt, {.diameter = 18}, m_header);
    Accessible::setDecorative(m_avatar);
    m_author = new Txt(QString(), Style::mutedCaption, m_header);
    m_author->setObjectName(QStringLiteral("ideaAuthor"));
    author->addWidget(m_avatar, 0, Qt::AlignVCenter);
    author->addWidget(m_author, 1, Qt::AlignVCenter);
    header->addLayout(author);

    // Blocks: placeholders until the first result, then the cards in the server's order.
    m_blocksLoading = makeBlocksPlaceholder();
    m_blockColumn = new BlockColumn(m_column);
    m_blockColumn->setObjectName(QStringLiteral("blockColumn"));
    // Cards are made as they come near the view, from the block's latest record, and made cards
    // follow it.
    m_blockColumn->setMaker([this](const JSON &block) { return makeBlockRow(block); },
        [this](QWidget *row, const JSON &block) { refreshBlockRow(row, block); },
        [](QWidget *row) {
            // An open reply stays with its card wherever the view goes.
            auto *comment = qobject_cast<CommentBody *>(static_cast<BlockCard *>(row)->body());
            return comment && comment->replying();
        });
    m_blockColumn->setRecycler([this](QWidget *row) { return keepIdleCard(row); });
    // Readers get a card not made yet by the name its card would have.
    m_blockColumn->setDescriber(
        [this](const JSON &block) {
            const Copy copy = m_objects.prefs->copy();
            return copy[BlockLook::labelKey(Block::type(block), Block::content(block))] + QStringLiteral(", ")
                + Block::authorName(block);
        },
        QAccessible::Grouping);
    m_blockColumn->hide();
    updatePieces();

    // A press anywhere on the column gives it the keys, alongside whatever the press does.
    qApp->installEventFilter(this);

    connect(m_bodies, &Live::valueChanged, this, &IdeaDetail::refreshBody);
    connect(m_blocks, &Live::valueChanged, this, &IdeaDetail::refreshBlocks);
    Kit::follow(this, [this] { applyTexts(); });
    connect(m_objects.prefs, &Prefs::copyChanged, this, &IdeaDetail::applyTexts);
    applyTexts();
    refreshBody();
    refreshBlocks();
    refreshComposerArea();
}

// The rows belong to the block column and go with it. The body view asks for the allocator's
// trim once the close is done; it goes through the arena of the thread long bodies are read on too.
IdeaDetail::~IdeaDetail() = default;

QString IdeaDetail::ideaId() const
{
    return Idea::id(m_idea);
}

void IdeaDetail::setRecords(const JSON &room, const JSON &idea, int index)
{
    // Records that arrive unchanged share their payloads with the ones held: no deep comparison.
    const bool roomChanged = !JSON::equalSharing(room, m_room);
    if (!roomChanged && index == m_index && JSON::equalSharing(idea, m_idea))
        return;
    m_room = room;
    m_idea = idea;
    m_index = index;
    m_status->setRecords(room, idea);
    applyTexts();
    refreshBody();
    if (roomChanged) {
        refreshComposerArea();
        refreshBlocks();
    }
}

void IdeaDetail::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_started) {
        m_started = true;
        start();
    }
}

void IdeaDetail::start()
{
    // Once per detail; a new record of the same idea redraws without subscribing again.
    const QString id = ideaId();
    m_blocks->watch(QStringLiteral("blocks:getByIdea"), Args {{QStringLiteral("ideaId"), id}}, false);
    m_bodies->watch(QStringLiteral("ideas:getBodiesByIdeas"),
        Args {{QStringLiteral("ideaIds"), QStringList {id}}}, false);
}

int IdeaDetail::columnWidth(int areaWidth)
{
    return std::clamp(areaWidth - 2 * kHorizontalPadding, 0, kMaxWidth);
}

void IdeaDetail::updatePieces()
{
    QList<QWidget *> pieces {m_header, m_blocksLoading, m_blockColumn};
    if (m_composerArea)
        pieces << m_composerArea;
    m_scroll->setPieces(pieces);
}

bool IdeaDetail::ensureBlockVisible(const QString &blockId)
{
    return m_blockColumn->ensureVisible(blockId);
}

bool IdeaDetail::focusNextPrevChild(bool next)
{
    // Tab reads the column as the eye does: the header, the cards top to bottom with their
    // controls, then the composer and the add-block button under them. Cards arrive after the
    // composer was made, so the window's own chain would put them last.
    const QList<QWidget *> stops = tabStops();
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype to = at + (next ? 1 : -1);
    QWidget *target = to >= 0 && to < stops.size() ? stops.at(to) : TabStops::beyond(this, next);
    if (!target)
        return false;
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QList<QWidget *> IdeaDetail::tabStops() const
{
    QList<QWidget *> header;
    QList<QWidget *> composer;
    QHash<QWidget *, QList<QWidget *>> cards;
    for (QWidget *w : TabStops::inChainOrder(const_cast<IdeaDetail *>(this))) {
        if (m_composerArea && m_composerArea->isAncestorOf(w)) {
            composer << w;
            continue;
        }
        QWidget *card = w;
        while (card && card->parentWidget() != m_blockColumn && card != this)
            card = card->parentWidget();
        if (card && card != this)
            cards[card] << w;
        else
            header << w;
    }
    QList<QWidget *> out = header;
    for (QWidget *card : m_blockColumn->rows())
        out << cards.value(card);
    // The composer's own controls as they stand: the field, then the row under it.
    if (m_composerArea && !composer.isEmpty())
        composer = TabStops::inReadingOrder(m_composerArea);
    out << composer;
    return out;
}

bool IdeaDetail::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w == this || isAncestorOf(w))
            m_objects.router->setPane(Pane::content);
    }
    return false;
}

void IdeaDetail::applyTexts()
{
    const Copy copy = m_objects.prefs->copy();
    m_position->setText(IdeaDetailLogic::positionText(copy, m_index));
    static_cast<UserText *>(m_title)->setUserText(IdeaDetailLogic::titleText(copy, m_idea));
    const QString name = Idea::authorName(m_idea);
    const QString image = Idea::authorImageUrl(m_idea);
    m_avatar->setPerson(name, image.isEmpty() ? std::nullopt : std::optional<QString>(image));
    m_author->setUserText(name);
    if (m_content.kind == IdeaDetailLogic::BodyContent::Kind::description)
        static_cast<UserText *>(m_description)->setUserText(m_content.description);
}

void IdeaDetail::refreshBody()
{
    using Kind = IdeaDetailLogic::BodyContent::Kind;
    const std::optional<JSON> &value = m_bodies->value();
    const std::optional<QString> text = IdeaDetailLogic::bodyJson(value);
    // The same body text is not parsed or laid out again when the idea record changes.
    std::optional<BodyDoc> parsed;
    const bool sameText = text && m_bodyText == text && m_content.kind == Kind::rich;
    if (text && !sameText) {
        if (m_bodyRead && m_bodyRead->first == *text) {
            parsed = std::move(m_bodyRead->second);
            m_bodyRead.reset();
        } else if (text->size() >= kBodyReadAwayUnits) {
            // What shows meanwhile (the body before, the description, the placeholder) stays.
            readBodyAway(*text);
            return;
        } else {
            parsed = BodyDoc::parse(*text);
        }
    }
    // A text read away that is no longer the body's is not wanted.
    m_bodyReading.reset();
    m_bodyRead.reset();
    const std::optional<BodyDoc> kept = sameText ? std::optional(BodyDoc {m_content.nodes}) : std::nullopt;
    const IdeaDetailLogic::BodyContent content
        = IdeaDetailLogic::bodyContent(sameText ? kept : parsed, value.has_value(), m_idea);
    if (content.kind == Kind::rich && !sameText) {
        m_bodyText = text;
        m_body->setNodes(content.nodes);
    } else if (content.kind != Kind::rich) {
        m_bodyText.reset();
    }
    m_content = content;
    m_body->setVisible(content.kind == Kind::rich);
    m_description->setVisible(content.kind == Kind::description);
    if (content.kind == Kind::description)
        static_cast<UserText *>(m_description)->setUserText(content.description);
    m_bodyLoading->setVisible(content.kind == Kind::loading);
}

void IdeaDetail::readBodyAway(const QString &text)
{
    if (m_bodyReading == text)
        return;
    m_bodyReading = text;
    m_bodyRead.reset();
    // The watcher goes with the detail: a read that ends after it is dropped with it.
    auto *watcher = new QFutureWatcher<std::optional<BodyDoc>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, text] {
        watcher->deleteLater();
        if (m_bodyReading != text)
            return;
        m_bodyReading.reset();
        m_bodyRead.emplace(text, watcher->result());
        refreshBody();
    });
    watcher->setFuture(QtConcurrent::run(bodyReader(), [text] { return BodyDoc::parse(text); }));
}

IdeaDetailLogic::BlocksLook IdeaDetail::blocksLook() const
{
    return IdeaDetailLogic::blocksLook(m_blocks->value());
}

QList<QWidget *> IdeaDetail::blockRows() const
{
    return m_blockColumn->rows();
}

QWidget *IdeaDetail::blockRow(const QString &blockId) const
{
    return m_blockColumn->card(blockId);
}

void IdeaDetail::focusBlock(const QString &blockId)
{
    m_wantedBlock = blockId;
    keepBlockWish();
}

void IdeaDetail::keepBlockWish()
{
    if (!m_wantedBlock || !m_blocks->value())
        return;
    const QString id = *std::exchange(m_wantedBlock, std::nullopt);
    if (!m_blockColumn->keys().contains(id))
        return;
    m_scroll->layoutColumn();
    ensureBlockVisible(id);
    QWidget *card = blockRow(id);
    if (!card)
        return;
    for (QWidget *stop : tabStops()) {
        if (card->isAncestorOf(stop)) {
            // The arrows now belong to the idea's column, not to the list.
            m_objects.router->setPane(Pane::content);
            TabStops::give(stop, false);
            return;
        }
    }
}

void IdeaDetail::refreshBlocks()
{
    using Look = IdeaDetailLogic::BlocksLook;
    const Look look = blocksLook();
    m_blocksLoading->setVisible(look == Look::loading);
    const bool showing = !m_blockColumn->isHidden();
    const QStringList before = m_blockColumn->keys();
    // Cards arrive, leave and move with the list motion once the column is on screen; the first
    // result just shows. Cards already made are brought up to date; the others are made from the
    // latest record.
    m_blockColumn->setRecords(
        IdeaDetailLogic::blockList(m_blocks->value()), showing ? Animate::Yes : Animate::No);
    const QStringList keys = m_blockColumn->keys();
    m_blockColumn->setVisible(look == Look::cards);
    keepBlockWish();
    // A block the user just added (a posted comment, one from the add-block sheet) is brought
    // into view, wherever the column was scrolled to; other people's new blocks leave it alone.
    const QString me = Block::text(m_objects.session->me(), "_id");
    if (!showing || me.isEmpty() || keys == before)
        return;
    const QSet<QString> had(before.cbegin(), before.cend());
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        if (!had.contains(keys[i]) && Block::isOwn(m_blockColumn->record(keys[i]), me)) {
            m_scroll->layoutColumn();
            ensureBlockVisible(keys[i]);
            return;
        }
    }
}

BlockRights IdeaDetail::rights() const
{
    return BlockRights::of(m_room);
}

QWidget *IdeaDetail::makeBlockRow(const JSON &block)
{
    // The card let go longest ago first.
    while (!m_idleCards.isEmpty()) {
        if (BlockCard *card = m_idleCards.takeFirst(); card && card->reusable()) {
            card->reuse(block, rights());
            return card;
        } else if (card) {
            card->deleteLater();
        }
    }
    return new BlockCard(block, rights(), m_objects, m_blockColumn);
}

bool IdeaDetail::keepIdleCard(QWidget *row)
{
    auto *card = static_cast<BlockCard *>(row);
    if (m_idleCards.size() >= kIdleCards || !card->reusable())
        return false;
    m_idleCards << card;
    return true;
}

void IdeaDetail::refreshBlockRow(QWidget *row, const JSON &block)
{
    auto *card = static_cast<BlockCard *>(row);
    card->setRights(rights());
    // An untouched block of a live update shares its payload with the card's: no deep comparison.
    if (!JSON::equalSharing(card->block(), block))
        card->setBlock(block);
}

QWidget *IdeaDetail::makeBlocksPlaceholder()
{
    QVBoxLayout *layout = nullptr;
    QWidget *stack = stackOf(m_column, 12, &layout);
    stack->setObjectName(QStringLiteral("blocksPlaceholder"));
    for (int i = 0; i < 2; ++i) {
        auto *card = new Card({.padding = 16}, stack);
        QVBoxLayout *bars = nullptr;
        QWidget *inner = stackOf(card, 10, &bars);
        bars->addWidget(new Skeleton({.width = 90, .height = 9, .radius = 5}, inner), 0, Qt::AlignLeading);
        bars->addWidget(new Skeleton({.height = 12, .radius = 5}, inner));
        bars->addWidget(new Skeleton({.width = 220, .height = 12, .radius = 5}, inner), 0, Qt::AlignLeading);
        card->addWidget(inner);
        layout->addWidget(card);
    }
    return stack;
}

void IdeaDetail::refreshComposerArea()
{
    const IdeaDetailLogic::ComposerArea want = IdeaDetailLogic::composerArea(m_room);
    if (!want.composer) {
        // Unsent text goes with the right to comment.
        delete m_composerArea;
        updatePieces();
        return;
    }
    if (!m_composerArea) {
        QVBoxLayout *layout = nullptr;
        m_composerArea = stackOf(m_column, 10, &layout);
        m_composerArea->setObjectName(QStringLiteral("composerArea"));
        // Typing into the composer keeps the add-block button under it in view as it grows.
        KeyboardFocus::setRevealRegion(m_composerArea);
        // The composer's box lines up with the cards above it; its focus ring lies over the
        // column's padding.
        m_composer = new CommentComposer(ideaId(), m_objects, m_composerArea);
        layout->addWidget(m_composer);
        m_composerArea->show();
        updatePieces();
    }
    auto *layout = static_cast<QVBoxLayout *>(m_composerArea->layout());
    if (want.addBlock && !m_addBlock) {
        // The add-block button sits here, at the trailing edge under the composer.
        m_addBlock = new QWidget(m_composerArea);
        m_addBlock->setObjectName(QStringLiteral("addBlockSlot"));
        auto *slot = new QHBoxLayout(m_addBlock);
        slot->setContentsMargins(0, 0, 0, 0);
        slot->addWidget(new AddBlockMenu(m_room, ideaId(), m_objects, m_addBlock));
        layout->addWidget(m_addBlock, 0, Qt::AlignTrailing);
        m_addBlock->show();
    } else if (!want.addBlock && m_addBlock) {
        delete m_addBlock;
    }
    if (m_addBlock) {
        if (auto *menu = m_addBlock->findChild<AddBlockMenu *>())
            menu->setRoom(m_room);
    }
}

} // namespace tarnu
