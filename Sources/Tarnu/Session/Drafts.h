// What the user typed into a comment, a reply or a sheet that is on its way to the server: kept
// until the server answers, and handed back when the write fails, to whichever view shows that box
// then (the one it was typed in, or a new one after the user has been elsewhere). Keyed by the
// idea a comment is written under, by the comment a reply answers, or by the sheet. When the
// sign-in ends, the open boxes hand in what they hold unsent too. Belongs to the user who typed it,
// in memory only: from a sign-out or an ended sign-in on nothing is handed out until the next user
// is known; the same user gets it all back, another user's arrival drops it.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnu {

class Drafts final : public QObject {
    Q_OBJECT
public:
    struct Draft {
        // The text typed; a sheet's first field.
        QString text {};
        // The comment's kind ("thought", "question", …), empty for a reply; a new space's template.
        QString kind {};
        // A sheet's second field and its rows.
        QString detail {};
        QStringList items {};
        bool operator==(const Draft &) const = default;
    };

    // The key of the comment box under an idea, and of the reply field of a comment.
    static QString commentKey(const QString &ideaId);
    static QString replyKey(const QString &commentId);
    // The key of a sheet: `sheet` names it, and what it is for when it has a subject ("poll:idea").
    static QString sheetKey(const QString &sheet);

    using QObject::QObject;

    // A write carrying `draft`, typed in the box `key`, is on its way. Returns its ticket.
    quint64 sent(const QString &key, const Draft &draft);
    // The server took the write: its draft is forgotten.
    void answered(quint64 ticket);
    // The write failed: its draft goes back to its box (after any draft already waiting there,
    // on a line of its own), and `returned` tells whoever shows that box.
    void failed(quint64 ticket);

    // What an open box holds unsent, handed in while the sign-in ends (see `gather`): it waits
    // for the box like a failed write's draft.
    void keep(const QString &key, const Draft &draft);

    // Takes the draft waiting to go back into the box `key`, if any; none while held.
    std::optional<Draft> take(const QString &key);
    // Whether a draft waits to go back into the box `key`.
    bool hasReturned(const QString &key) const { return m_returned.contains(key); }
    // Writes still waiting for the server's answer, and what they carry, oldest first.
    int unansweredCount() const { return int(m_unanswered.size()); }
    QList<Draft> unanswered() const;

    // The user whose drafts these are (the record's id). A different user drops them all; the
    // same user keeps them, and so does the first user named while nothing is held. Naming the
    // user ends the hold: every waiting draft is announced again.
    void setOwner(const QString &userId);
    const QString &owner() const { return m_owner; }
    // The user has gone (signed out, or the sign-in ended): nothing is handed out until the next
    // user is named. A hold whose user was never named drops everything at the next user.
    void hold();
    bool held() const { return m_held; }
    // Asks the open boxes to hand in what they hold (`gathering`): the sign-in is ending and the
    // views showing them are about to go.
    void gather();
    // Forgets everything.
    void clear();

Q_SIGNALS:
    void returned(const QString &key);
    void gathering();

private:
    void putBack(const QString &key, const Draft &draft);

    struct Unanswered {
        QString key;
        Draft draft;
    };

    QString m_owner;
    bool m_held = false;
    quint64 m_nextTicket = 1;
    QHash<quint64, Unanswered> m_unanswered;
    QHash<QString, Draft> m_returned;
};

} // namespace tarnu
