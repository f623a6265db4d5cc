// The page the main window opens on: the date and the new-space button over the user's pending
// invitations, what needs them, the grid of their spaces and the latest decisions. It keeps no
// data of its own: everything comes from the hub's live queries and is redrawn when they change,
// with the rows and tiles kept by id so hover, focus and busy rows survive.
#pragma once

#include <QHash>
#include <QList>

#include <memory>

#include "Tarnu/Kit/KeyedRows.h"
#include "Tarnu/Kit/Page.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Today/TodayModel.h"

namespace tarnu {

class Card;
class InvitationRow;
class PageSection;
class RowColumn;
class RowButton;
class SpaceTile;
class StateView;
class TarnuButton;
class TileGrid;

class TodayView final : public Page {
    Q_OBJECT
public:
    explicit TodayView(const Objects &objects, QWidget *parent = nullptr);
    ~TodayView() override;

    // Redraws from the hub, the language and the clock now; the hub's and the language's
    // changes call it themselves.
    void refresh();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    using NeedsYouRows = KeyedRowsOf<QString, Hub::NeedsYou>;

    // The wall clock of the page's clock (the system's without one).
    QDateTime now() const;

    void build();
    // The page's own texts in the current language, then everything else.
    void retitle();
    void refreshInvitations(const QList<JSON> &invitations);
    void refreshNeedsYou(bool loading);
    void refreshSpaces(bool loading);
    void refreshDecisions(const QList<JSON> &decisions);
    void openNeedsYou(const Hub::NeedsYou &entry);
    void openDecision(int index);

    // What is on screen, section by section.
    PageSection *section(Today::Section section) const;
    QList<InvitationRow *> invitationRows() const;
    QList<RowButton *> needsYouRows() const;
    QList<RowButton *> decisionRows() const;
    QList<SpaceTile *> tiles() const;
    SpaceTile *tile(const QString &id) const;
    // The hairlines shown between the rows of a section's card.
    int hairlines(Today::Section section) const;

    // The suites read what is on screen through it (Tests/Support).
    friend struct TodayViewProbe;

    Objects m_objects;
    bool m_loading = true;
    QList<Today::Section> m_sections;
    TarnuButton *m_newSpace = nullptr;
    QWidget *m_body = nullptr;

    PageSection *m_invitationsSection = nullptr;
    RowColumn *m_invitationsColumn = nullptr;
    std::unique_ptr<KeyedRows> m_invitations;

    PageSection *m_needsYouSection = nullptr;
    RowColumn *m_needsYouColumn = nullptr;
    QWidget *m_needsYouSkeleton = nullptr;
    QWidget *m_needsYouEmpty = nullptr;
    std::unique_ptr<NeedsYouRows> m_needsYou;

    PageSection *m_spacesSection = nullptr;
    TileGrid *m_grid = nullptr;
    bool m_skeletons = false; // the grid holds the loading tiles
    StateView *m_noSpaces = nullptr;

    PageSection *m_decisionsSection = nullptr;
    RowColumn *m_decisionsColumn = nullptr;
    QList<RowButton *> m_decisionRows;
    QList<JSON> m_decisions;

    // While shown, the page wakes once a minute so that "5 minutes ago" moves on.
    quint64 m_minuteTick = 0;
};

} // namespace tarnu
