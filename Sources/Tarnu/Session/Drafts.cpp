#include "Tarnu/Session/Drafts.h"

namespace tarnu {

QString Drafts::commentKey(const QString &ideaId)
{
    return QStringLiteral("comment:") + ideaId;
}

QString Drafts::replyKey(const QString &commentId)
{
    return QStringLiteral("reply:") + commentId;
}

quint64 Drafts::sent(const QString &key, const Draft &draft)
{
    const quint64 ticket = m_nextTicket++;
    m_unanswered.insert(ticket, Unanswered {key, draft});
    return ticket;
}

void Drafts::answered(quint64 ticket)
{
    m_unanswered.remove(ticket);
}

void Drafts::failed(quint64 ticket)
{
    const auto it = m_unanswered.constFind(ticket);
    if (it == m_unanswered.cend())
        return; // forgotten at a sign-out meanwhile, or already answered
    const Unanswered write = *it;
    m_unanswered.erase(it);
    if (write.draft.text.isEmpty())
        return;
    Draft &waiting = m_returned[write.key];
    if (waiting.text.isEmpty()) {
        waiting = write.draft;
    } else {
        // Two failed writes of one box: nothing typed is dropped.
        waiting.text += QLatin1Char('\n') + write.draft.text;
    }
    Q_EMIT returned(write.key);
}

std::optional<Drafts::Draft> Drafts::take(const QString &key)
{
    const auto it = m_returned.constFind(key);
    if (it == m_returned.cend())
        return std::nullopt;
    Draft draft = *it;
    m_returned.erase(it);
    return draft;
}

void Drafts::setOwner(const QString &userId)
{
    if (userId.isEmpty() || userId == m_owner)
        return;
    if (!m_owner.isEmpty())
        clear();
    m_owner = userId;
}

void Drafts::clear()
{
    m_owner.clear();
    m_unanswered.clear();
    m_returned.clear();
}

} // namespace tarnu
