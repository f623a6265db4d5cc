// What the user typed into a comment or a reply that is on its way to the server: kept until the
// server answers, and handed back when the write fails, to whichever view shows that comment box
// then (the one it was typed in, or a new one after the user has been elsewhere). Keyed by the
// idea a comment is written under or by the comment a reply answers. Belongs to the signed-in
// user: the session empties it at sign-out, and drops it when another user signs in.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace tarnu {

class Drafts final : public QObject {
    Q_OBJECT
public:
    struct Draft {
        QString text;
        // The comment's kind ("thought", "question", …); empty for a reply.
        QString kind;
        bool operator==(const Draft &) const = default;
    };

    // The key of the comment box under an idea, and of the reply field of a comment.
    static QString commentKey(const QString &ideaId);
    static QString replyKey(const QString &commentId);

    using QObject::QObject;

    // A write carrying `draft`, typed in the box `key`, is on its way. Returns its ticket.
    quint64 sent(const QString &key, const Draft &draft);
    // The server took the write: its draft is forgotten.
    void answered(quint64 ticket);
    // The write failed: its draft goes back to its box (after any draft already waiting there,
    // on a line of its own), and `returned` tells whoever shows that box.
    void failed(quint64 ticket);

    // Takes the draft waiting to go back into the box `key`, if any.
    std::optional<Draft> take(const QString &key);
    // Whether a draft waits to go back into the box `key`.
    bool hasReturned(const QString &key) const { return m_returned.contains(key); }
    // Writes still waiting for the server's answer.
    int unansweredCount() const { return int(m_unanswered.size()); }

    // The user whose drafts these are (the record's id). A different user drops them all; the
    // same user, or an unknown one, keeps them.
    void setOwner(const QString &userId);
    const QString &owner() const { return m_owner; }
    // Forgets everything (sign-out).
    void clear();

Q_SIGNALS:
    void returned(const QString &key);

private:
    struct Unanswered {
        QString key;
        Draft draft;
    };

    QString m_owner;
    quint64 m_nextTicket = 1;
    QHash<quint64, Unanswered> m_unanswered;
    QHash<QString, Draft> m_returned;
};

} // namespace tarnu
