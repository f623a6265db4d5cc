// The leading column of the main window: the collapse strip, the page rows (today, inbox, my
// actions), the pinned and spaces sections built from the hub's space cards, and the account
// button at the foot.
#pragma once

#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Animate.h"
#include "Tarnu/Navigation/Router.h"
#include "TarnuCore/JSON/JSON.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace tarnu {

class AccountButton;
class SectionStack;
class Hub;
class IconButton;
class Session;
class SidebarHeader;
class SidebarRow;

class Sidebar : public QWidget {
    Q_OBJECT

public:
    // Reads and drives the router, hub, session and preferences of `objects`.
    explicit Sidebar(const Objects &objects, QWidget *parent = nullptr);

    // The destinations of the rows, top to bottom, for the main window's arrow keys: the three
    // pages, then the pinned spaces when that section is open, then the other spaces when theirs
    // is. The two section states are read from the settings store, as the headers show them.
    static QList<Destination> order(const Hub &hub);
    static QList<Destination> order(const QList<JSON> &cards, bool pinnedOpen, bool spacesOpen);

    // The cards the two sections show, each in the order of `cards`: one row per space (a card
    // repeated by the server counts once, where it first appears in an open section), none from a
    // closed section. The rows and the keyboard order are both built from this.
    struct ShownCards {
        QList<JSON> pinned;
        QList<JSON> other;
        bool anyPinned = false; // whether any card is pinned, shown or not
    };
    static ShownCards shownCards(const QList<JSON> &cards, bool pinnedOpen, bool spacesOpen);

    // The stored state of a section: missing, or anything but a Boolean, counts as open.
    static bool sectionOpen(const char *key);
    static void setSectionOpen(const char *key, bool open);
    static constexpr auto kPinnedOpenKey = "tarnu.sidebar.pinnedOpen";
    static constexpr auto kSpacesOpenKey = "tarnu.sidebar.spacesOpen";

    // For the window's arrow keys: the rows they step through are one Tab stop, the selected row,
    // else today's. Whether the keyboard is on one of those rows.
    bool hasKeyboard() const;
    // Puts the keyboard on the current row, with its focus ring when `ring`.
    void takeKeyboard(bool ring = false);

    static constexpr int kStripHeight = 52;

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildStrip(QVBoxLayout *column);
    void applyInsets();
    void applyCopy();
    // `animated`: a section was opened or closed, which moves the rows with the toggle motion.
    void rebuild(Animate animated = Animate::No);
    // Makes the rows of the cards in and near the view, the selected one and the one with the
    // keyboard, and stands a spacer of their height in for each run of the others, so that a
    // sidebar of thousands of spaces holds a few dozen rows.
    void fill(Animate animated = Animate::No);
    // The shown cards (pinned, then the others) in and near the view: first and last index.
    QPair<qsizetype, qsizetype> wantedRange() const;
    // Where the row of shown card `index` stands in the sections.
    int rowTop(qsizetype index) const;
    // Fills again when the view has moved past the rows made.
    void followView();
    QWidget *spacer(int index, qsizetype rows);
    void applySelection();
    // The page rows and the space rows shown, top to bottom.
    QList<QWidget *> rows() const;
    // Tab follows the screen: strip, pages, each section's header and rows, the account button.
    void applyTabOrder(const QList<QWidget *> &items);
    void select(const Destination &destination);
    SidebarRow *makeSpaceRow(const JSON &card);
    void refreshSpaceRow(SidebarRow *row, const JSON &card);
    SidebarRow *spaceRow(const QString &id) const;
    // The current one of the rows the arrow keys step through: the selected row, else today's.
    SidebarRow *currentRow() const;

    // The suites read what is on screen through it (Tests/Support).
    friend struct SidebarProbe;

    Objects m_objects;
    bool m_loading = true;
    bool m_pinnedOpen = true;
    bool m_spacesOpen = true;

    QSpacerItem *m_stripLeading = nullptr;
    QSpacerItem *m_stripTrailing = nullptr;
    QWidget *m_strip = nullptr;
    IconButton *m_collapse = nullptr;
    QScrollArea *m_scroll = nullptr;
    SectionStack *m_sections = nullptr;
    QList<QPair<Destination::Kind, SidebarRow *>> m_pages;
    SidebarHeader *m_loadingHeader = nullptr;
    QWidget *m_skeletons = nullptr;
    SidebarHeader *m_pinnedHeader = nullptr;
    SidebarHeader *m_spacesHeader = nullptr;
    IconButton *m_newSpace = nullptr;
    QWidget *m_empty = nullptr;
    KeyedRows m_spaceRows; // by space id, each with the card it was last refreshed from
    QList<SidebarRow *> m_shown; // the rows made, top to bottom
    // The cards the sections show, as last worked out from the hub.
    ShownCards m_cards;
    bool m_noCards = true;
    QHash<QString, qsizetype> m_cardIndex; // a shown card's index (pinned first) by space id
    QPair<qsizetype, qsizetype> m_made {0, -1}; // the range of shown cards last made
    QList<QWidget *> m_spacers;
    AccountButton *m_account = nullptr;
};

} // namespace tarnu
