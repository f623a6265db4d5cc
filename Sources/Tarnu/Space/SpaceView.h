// The screen of one space: its room record and idea list kept live, the loading look, the
// no-access state, and the space itself in three columns (the idea list, the split handle and the
// idea detail). It keeps the selected idea and the order shown while a reorder is on its way,
// performs the commands the menus and keys send, and tells the router which space is open.
// The main window builds one afresh for every space id.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Space/SpaceLogic.h"
#include "TarnuCore/JSON/JSON.h"

#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <utility>

class QStackedLayout;

namespace tarnu {

class IdeaDetail;
class Prefs;
class Toasts;
class IdeaList;
class Live;
class SpaceActions;
class SpaceTitleGroup;
class SplitHandle;
class StateView;
class TopBar;

class SpaceView final : public QWidget {
    Q_OBJECT
public:
    SpaceView(QString spaceId, const Objects &objects, QWidget *parent = nullptr);
    ~SpaceView() override;

    const QString &spaceId() const { return m_spaceId; }

    // Puts the keyboard on the idea list's current row (once the ideas have come), with the
    // focus ring when `ring`.
    void takeKeyboard(bool ring = false);
    // Whether the keyboard is on one of the idea list's rows.
    bool listHasKeyboard() const;

    static constexpr auto kIdeasWidthKey = "tarnu.ideasWidth";
    static constexpr double kDefaultIdeasWidth = 250;
    static constexpr double kMinIdeasWidth = 200;
    static constexpr double kMaxIdeasWidth = 380;
    // The stored width of the idea column; a missing or unreadable value gives 250.
    static double storedIdeasWidth();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    // The list as shown: the idea list with the pending order applied.
    QList<JSON> ordered(const QList<JSON> &list) const;
    // Moves one idea to a position of `list`, shows the new order at once and asks the server for
    // it. Callers check the edit right.
    void move(const QString &id, int target, const QList<JSON> &list);
    // Moves one idea to the trash, with an undo that brings it back selected.
    void remove(const QString &id, const QList<JSON> &list);
    // Performs one space command on `list`.
    void handle(SpaceCommand command, const QList<JSON> &list);
    SpaceLogic::Look look() const;
    void setSelected(const std::optional<QString> &id);
    void setAdding(bool adding);

    void start();
    void takeFocusIdea();
    void roomChanged();
    void ideasChanged();
    // Brings the look, the columns and the detail up to the state, each only when its inputs changed.
    void refresh();
    void refreshDetail(const JSON &room, bool loaded);
    void rebuildStates();
    void setIdeasWidth(double width);
    void leave();
    void fadeIn(QWidget *w);

    // The suites read the screen's state and parts, and drive its commands, through it
    // (Tests/Support).
    friend struct SpaceViewProbe;

    QString m_spaceId;
    Objects m_objects;
    Live *m_space;
    Live *m_ideas;
    std::optional<QString> m_selected;
    // A block to show in the detail of its idea (the idea's id, the block's), until it shows.
    std::optional<std::pair<QString, QString>> m_focusBlock;
    bool m_adding = false;
    SpaceLogic::PendingOrder m_pending;
    QList<JSON> m_shown;
    double m_ideasWidth;
    // What the screen's parts were last built from, so a live update pushes only what changed.
    struct Pushed {
        bool valid = false;
        std::optional<JSON> room;
        bool failed = false;
        std::optional<JSON> ideas;
        std::optional<QStringList> order;
    } m_pushed;

    TopBar *m_bar = nullptr;
    SpaceTitleGroup *m_title = nullptr;
    SpaceActions *m_actions = nullptr;
    QStackedLayout *m_looks = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_loadingList = nullptr;
    QWidget *m_noAccessArea = nullptr;
    StateView *m_noAccess = nullptr;
    QWidget *m_spaceArea = nullptr;
    IdeaList *m_list = nullptr;
    SplitHandle *m_handle = nullptr;
    QWidget *m_detailColumn = nullptr;
    QPointer<IdeaDetail> m_detail;
    QPointer<StateView> m_empty;
    std::optional<bool> m_emptyCanEdit;
};

} // namespace tarnu
