// The live queries of the signed-in user's overview and what several screens derive from them:
// the ordered space cards, the unread count and the needs-you list.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"

namespace tarnu {

class Backend;
class Live;

class Hub final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool started READ started NOTIFY changed)

public:
    // One entry of the needs-you list: an unread actionable notification or an unread space.
    struct NeedsYou {
        QString id;
        QString title;
        QString meta;
        QString path; // an in-app path for Router::openPath
        std::optional<QString> actor;
        std::optional<QString> actorImage;
        std::optional<QString> notification; // the notification's id; absent for a space

        friend bool operator==(const NeedsYou &, const NeedsYou &) = default;
    };

    static Hub *shared();

    // A hub with four idle holders subscribing through `backend`; the application uses
    // `shared()` (on the application's backend slot), tests their own.
    explicit Hub(Backend *backend, QObject *parent = nullptr);
    ~Hub() override;

    // The holders, fixed for the hub's life. The hub's `changed` is announced for every change of
    // any holder and at sign-out, when they all go back to idle.
    Live *overview() const { return m_overview; } // {"cards": [...]}
    Live *inbox() const { return m_inbox; } // the notifications, in server order
    Live *invitations() const { return m_invitations; }
    Live *decisions() const { return m_decisions; }

    bool started() const { return m_started; }

    // Whether the session is connected; `start` does nothing while it answers false (or is unset).
    void setConnectedCheck(std::function<bool()> isConnected);

    // Subscribes the four queries once the session is connected; later calls do nothing. The
    // session the hub is attached to calls it whenever it connects (Session::attach); no view
    // starts the hub.
    void start();
    // At sign-out: drops the subscriptions and their values and forgets that it started, so the
    // next user's connected `start` subscribes afresh and sees nothing of the previous user's.
    void reset();

    // The overview's cards without archived ones: pinned first, then by latest activity, newest
    // first; equal times keep the server's order. Worked out once per change of the overview.
    const QList<JSON> &cards() const;
    // Notifications not marked read. Worked out once per change of the inbox.
    int unread() const;
    // Up to 4 unread actionable notifications in server order, then unread unmuted cards in
    // `cards` order, at most 6 entries in all. Which entries qualify is worked out once per change
    // of the holders; only the chosen few are worded with `copy` on each call, due dates seen
    // from `now` (local time).
    QList<NeedsYou> needsYou(const Copy &copy, const QDateTime &now) const;

    // The notification kinds that need the user.
    static const QSet<QString> &actionable();

    // The pieces of the above, for the pages and tests that need them on their own.
    static QList<JSON> orderCards(const JSON &overview);
    static int countUnread(const JSON &inbox);

Q_SIGNALS:
    void changed();

private:
    struct Selection {
        QList<JSON> notifications; // at most 4
        QList<JSON> cards; // at most 6
    };

    struct CardOrder;
    void createHolders();
    void invalidate(bool overviewChanged, bool inboxChanged);
    const Selection &selection() const;

    Backend *m_backend;
    Live *m_overview = nullptr;
    Live *m_inbox = nullptr;
    Live *m_invitations = nullptr;
    Live *m_decisions = nullptr;
    bool m_started = false;
    bool m_resetting = false;
    std::function<bool()> m_isConnected;

    mutable QList<JSON> m_cards;
    std::unique_ptr<CardOrder> m_cardOrder; // how m_cards was worked out, to follow small changes
    mutable bool m_cardsDirty = true;
    mutable std::optional<int> m_unread;
    mutable std::optional<Selection> m_selection;
};

} // namespace tarnu
