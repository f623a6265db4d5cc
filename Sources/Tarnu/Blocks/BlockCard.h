// The frame of every block in an idea's column: a header (accent dot, kind label, author, age,
// menu button) above the body of the block's type, and the block's menu (copy its text, report
// someone else's block, delete with undo). Updated in place when the live column brings a new
// record of the same block, so hover, an open reply field and typed text survive.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"
#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "TarnuCore/Copy.h"
#include "TarnuCore/Tokens.h"

#include <optional>

class QVBoxLayout;

namespace tarnu {

class Avatar;
class IconButton;
class Overline;
class Txt;

class BlockCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 16;
    static constexpr double kHoverSeconds = Tokens::Duration::fast;
    static constexpr qreal kRestingMenuOpacity = 0.35;
    static constexpr double kMenuMinWidth = 180;

    BlockCard(
        const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent = nullptr);
    ~BlockCard() override;

    const JSON &block() const { return m_block; }
    // A new record of this block from the live column.
    void setBlock(const JSON &block);
    void setRights(const BlockRights &rights);

    // Whether the card may serve as another block's: nothing of the user's is in it (the keyboard,
    // an opened reply field).
    bool reusable() const;
    // The card of another block from now on, as if made for it: its header, body, names for
    // readers and rights are the new block's, and no hover, focus or selection stays.
    void reuse(const JSON &block, const BlockRights &rights);

    // The menu as it would open now: built afresh at every opening.
    MenuItems items() const;
    static MenuItems items(const JSON &block, const BlockRights &rights, const Objects &objects);
    // The menu's writes. Without a backend client nothing can be sent: the failure toast shows
    // instead of an undo or a thank-you for something that never happened.
    static void remove(const JSON &block, const Objects &objects);
    static void report(const JSON &block, const QString &reason, const Objects &objects);

    BlockBody *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    // What the header and the card's own frame are drawn from.
    struct Header {
        QString type;
        quint32 ColorScheme::*accent;
        QString labelKey;
        QString author;
        std::optional<QString> imageUrl;
        std::optional<double> creationTime;
        bool finalDecision;
        friend bool operator==(const Header &, const Header &) = default;
    };
    static Header headerOf(const JSON &block);
    // The dot's palette entry.
    quint32 ColorScheme::*accent() const;
    void refresh();
    void refreshHeader();
    void refreshBody();
    void setHover(bool hover);

    // The suites read the hover, the header's parts and the rights through it (Tests/Support).
    friend struct BlockCardProbe;

    JSON m_block;
    BlockRights m_rights;
    Objects m_objects;
    QString m_bodyType; // the type the current body was made for
    bool m_hover = false;
    Tween m_hoverFade;

    QVBoxLayout *m_layout;
    QWidget *m_dot;
    Overline *m_label;
    Avatar *m_avatar;
    Txt *m_author;
    Txt *m_separator;
    Txt *m_time;
    IconButton *m_menuButton;
    BlockBody *m_body = nullptr;
};

} // namespace tarnu
