// The reading column of the space screen for one idea: its position and status, its title, its
// rich-text body or plain description, its author, the live column of its blocks and, for people
// who may comment, the comment composer. It owns the idea's two live queries (blocks and body)
// and writes nothing itself. Built for one idea id; another idea gets a new detail.
#pragma once

#include "Tarnu/Kit/ColumnScroll.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Space/CommentComposer.h"
#include "Tarnu/Space/IdeaDetailLogic.h"
#include "TarnuCore/Body/BodyDoc.h"
#include "TarnuCore/JSON/JSON.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QLabel;

namespace tarnu {

class Avatar;
class BlockCard;
class BlockColumn;
class BodyView;
struct BlockRights;
class Live;
class Overline;
class StatusMenu;
class Txt;

class IdeaDetail final : public QWidget {
    Q_OBJECT
public:
    // A body text this long (in UTF-16 units, a few milliseconds of reading) is read on a worker
    // thread; what was shown stays until it is read.
    static constexpr qsizetype kBodyReadAwayUnits = 256 * 1024;

    // `index`: the idea's position in the shown list, counted from 1.
    IdeaDetail(
        const JSON &room, const JSON &idea, int index, const Objects &objects, QWidget *parent = nullptr);
    ~IdeaDetail() override;

    // A live change of the same idea (title, status) or of the room: redrawn, not resubscribed.
    void setRecords(const JSON &room, const JSON &idea, int index);

    QString ideaId() const;
    const JSON &room() const { return m_room; }
    const JSON &idea() const { return m_idea; }
    int index() const { return m_index; }

    // The two queries, subscribed the first time the detail is shown.
    Live *blocks() const { return m_blocks; }
    Live *bodies() const { return m_bodies; }

    Overline *positionLabel() const { return m_position; }
    StatusMenu *statusMenu() const { return m_status; }
    // Selectable plain text.
    QLabel *titleLabel() const { return m_title; }
    // What the body slot shows now, and its widgets (each hidden when not in use).
    const IdeaDetailLogic::BodyContent &bodyContent() const { return m_content; }
    BodyView *bodyView() const { return m_body; }
    QLabel *descriptionLabel() const { return m_description; }
    QWidget *bodyPlaceholder() const { return m_bodyLoading; }
    Avatar *authorAvatar() const { return m_avatar; }
    Txt *authorLabel() const { return m_author; }

    IdeaDetailLogic::BlocksLook blocksLook() const;
    QWidget *blocksPlaceholder() const { return m_blocksLoading; }
    // The block rows made now, in the order shown, and the row of one block id.
    QList<QWidget *> blockRows() const;
    // Only cards near the view are made: a block far from it has no row.
    QWidget *blockRow(const QString &blockId) const;
    BlockColumn *blockColumn() const { return m_blockColumn; }

    // Present only for people who may comment; the add-block slot only for those who may edit.
    QWidget *composerArea() const { return m_composerArea; }
    CommentComposer *composer() const { return m_composer; }
    QWidget *addBlockSlot() const { return m_addBlock; }

    // The scrolled area; its widget is the canvas behind the column, as large as the view.
    ColumnScroll *scrollArea() const { return m_scroll; }
    // Scrolls the card of a block fully into view (its top when taller than the view), making it
    // first. False for a block not in the column.
    bool ensureBlockVisible(const QString &blockId);

    static constexpr int kMaxWidth = 680;
    static constexpr int kHorizontalPadding = 36;
    static constexpr int kVerticalPadding = 28;
    // The column's width in a scrolled area `areaWidth` wide: at most kMaxWidth, with
    // kHorizontalPadding on either side.
    static int columnWidth(int areaWidth);

    // Shows the card of a block and gives it the keyboard (its first control), now or once the
    // blocks have come; a block the column does not hold is let go.
    void focusBlock(const QString &blockId);

    // Cards kept to serve again, at most.
    static constexpr int kIdleCards = 24;

    // The column's Tab stops in the order Tab takes them.
    QList<QWidget *> tabStops() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void updatePieces();
    void start();
    void applyTexts();
    void refreshBody();
    // Reads a long body text on a worker thread, then refreshes the body with it.
    void readBodyAway(const QString &text);
    void refreshBlocks();
    void refreshComposerArea();
    BlockRights rights() const;
    QWidget *makeBlockRow(const JSON &block);
    void refreshBlockRow(QWidget *row, const JSON &block);
    // Keeps a card the column let go, to serve as the next card made: false when it is not kept.
    bool keepIdleCard(QWidget *row);
    QWidget *makeBlocksPlaceholder();
    // The block focusBlock asked for, once the blocks are there.
    void keepBlockWish();

    JSON m_room;
    JSON m_idea;
    int m_index;
    Objects m_objects;
    bool m_started = false;
    Live *m_blocks;
    Live *m_bodies;
    IdeaDetailLogic::BodyContent m_content;
    std::optional<QString> m_bodyText; // the body text the view was last given
    // A long body text being read on a worker thread, and one read there, not yet shown.
    std::optional<QString> m_bodyReading;
    std::optional<std::pair<QString, std::optional<BodyDoc>>> m_bodyRead;

    ColumnScroll *m_scroll;
    QWidget *m_column; // the canvas, the pieces' parent
    QWidget *m_header;
    Overline *m_position;
    StatusMenu *m_status;
    QLabel *m_title;
    BodyView *m_body;
    QLabel *m_description;
    QWidget *m_bodyLoading;
    Avatar *m_avatar;
    Txt *m_author;

    QWidget *m_blocksLoading;
    BlockColumn *m_blockColumn; // holds the blocks, as last received
    // Cards let go far from the view, hidden in the column, to be made again as other blocks'
    // (a held Page Down brings a page of cards into view at each press).
    QList<QPointer<BlockCard>> m_idleCards;
    std::optional<QString> m_wantedBlock;

    QPointer<QWidget> m_composerArea;
    QPointer<CommentComposer> m_composer;
    QPointer<QWidget> m_addBlock;
};

} // namespace tarnu
