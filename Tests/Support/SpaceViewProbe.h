// What the suites read of a space's screen and drive on it: its two live queries, the look, the
// shown list with its selection, the new-idea row and the order on its way, the idea column's
// width, the screen's parts, and the commands the menus and keys send.
#pragma once

#include "Tarnu/Kit/StateView.h"
#include "Tarnu/Space/IdeaDetail.h"
#include "Tarnu/Space/SpaceView.h"

namespace tarnu {

struct SpaceViewProbe {
    static Live *space(const SpaceView *view) { return view->m_space; }
    static Live *ideas(const SpaceView *view) { return view->m_ideas; }
    static SpaceLogic::Look look(const SpaceView *view) { return view->look(); }
    // The shown list as of the last redraw (what the commands work on).
    static const QList<JSON> &shownIdeas(const SpaceView *view) { return view->m_shown; }
    static const std::optional<QString> &selected(const SpaceView *view) { return view->m_selected; }
    static void setSelected(SpaceView *view, const std::optional<QString> &id) { view->setSelected(id); }
    static bool adding(const SpaceView *view) { return view->m_adding; }
    static void setAdding(SpaceView *view, bool adding) { view->setAdding(adding); }
    static const std::optional<QStringList> &pendingOrder(const SpaceView *view)
    {
        return view->m_pending.order();
    }
    static double ideasWidth(const SpaceView *view) { return view->m_ideasWidth; }

    static TopBar *topBar(const SpaceView *view) { return view->m_bar; }
    static SpaceTitleGroup *titleGroup(const SpaceView *view) { return view->m_title; }
    static SpaceActions *actions(const SpaceView *view) { return view->m_actions; }
    static QWidget *loadingView(const SpaceView *view) { return view->m_loading; }
    static StateView *noAccessView(const SpaceView *view) { return view->m_noAccess; }
    static IdeaList *ideaList(const SpaceView *view) { return view->m_list; }
    static SplitHandle *splitHandle(const SpaceView *view) { return view->m_handle; }
    // The detail column's content now: the idea's detail, the empty-space state, or neither.
    static IdeaDetail *detailView(const SpaceView *view) { return view->m_detail; }
    static StateView *emptyView(const SpaceView *view) { return view->m_empty; }

    // The list as shown: the idea list with the pending order applied.
    static QList<JSON> ordered(const SpaceView *view, const QList<JSON> &list) { return view->ordered(list); }
    static std::optional<int> currentIndex(const SpaceView *view, const QList<JSON> &list)
    {
        return SpaceLogic::currentIndex(list, view->m_selected);
    }
    // Moves one idea to a position of `list`, as a drag or the move keys do.
    static void move(SpaceView *view, const QString &id, int target, const QList<JSON> &list)
    {
        view->move(id, target, list);
    }
    // Moves one idea to the trash, as the idea's menu does.
    static void remove(SpaceView *view, const QString &id, const QList<JSON> &list)
    {
        view->remove(id, list);
    }
    // Performs one space command on `list`, as the menus and keys do.
    static void handle(SpaceView *view, SpaceCommand command, const QList<JSON> &list)
    {
        view->handle(command, list);
    }
};

} // namespace tarnu
