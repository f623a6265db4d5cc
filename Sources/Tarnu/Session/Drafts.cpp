/*
 * Tracks drafts in flight by ticket, counting up from 1, and drafts waiting to go back by box key.
 * A failed write and keep both pass through putBack into the waiting table, which take empties one
 * key at a time. A hold blocks take and the returned signal until setOwner ends it and announces
 * each waiting key again.
 */
#include "Tarnu/Session/Drafts.h"

#include <algorithm>

namespace tarnu {

QString Drafts::commentKey(const QString &ideaId)
{
    return QStringLiteral("comment:") + ideaId;
}

QString Drafts::replyKey(const QString &commentId)
{
    return QStringLiteral("reply:") + commentId;
}

QString Drafts::sheetKey(const QString &sheet)
{
    return QStringLiteral("sheet:") + sheet;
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
        return; // forgotten meanwhile, or already answered
    // The entry is copied before erasing, because the iterator is no longer valid afterwards.
    const Unanswered write = *it;
    m_unanswered.erase(it);
    putBack(write.key, write.draft);
}

void Drafts::keep(const QString &key, const Draft &draft)
{
    putBack(key, draft);
}

void Drafts::putBack(const QString &key, const Draft &draft)
{
    // A draft with no text, no detail and only empty rows is not kept; its kind alone does not
    // count.
    if (draft.text.isEmpty() && draft.detail.isEmpty()
        && std::all_of(
            draft.items.begin(), draft.items.end(), [](const QString &item) { return item.isEmpty(); }))
        return;
    const auto it = m_returned.find(key);
    // A waiting entry with empty text is replaced whole; otherwise only the text is appended, so
    // "hi" then "there" gives "hi\nthere", and the newer draft's other fields are dropped.
    if (it == m_returned.end() || it->text.isEmpty()) {
        m_returned.insert(key, draft);
    } else {
        // Two drafts of one box: nothing typed is dropped.
        it->text += QLatin1Char('\n') + draft.text;
    }
    if (!m_held)
        Q_EMIT returned(key);
}

std::optional<Drafts::Draft> Drafts::take(const QString &key)
{
    if (m_held)
        return std::nullopt;
    const auto it = m_returned.constFind(key);
    if (it == m_returned.cend())
        return std::nullopt;
    Draft draft = *it;
    m_returned.erase(it);
    return draft;
}

QList<Drafts::Draft> Drafts::unanswered() const
{
    QList<quint64> tickets = m_unanswered.keys();
    // Tickets rise in send order, so sorting the hash's unordered keys restores oldest first.
    std::sort(tickets.begin(), tickets.end());
    QList<Draft> drafts;
    for (const quint64 ticket : tickets)
        drafts << m_unanswered.value(ticket).draft;
    return drafts;
}

void Drafts::setOwner(const QString &userId)
{
    if (userId.isEmpty())
        return;
    // Drafts of a user who was never named cannot be told apart from another user's.
    if (userId != m_owner && (!m_owner.isEmpty() || m_held))
        clear();
    m_owner = userId;
    if (!m_held)
        return;
    m_held = false;
    for (const QString &key : m_returned.keys())
        Q_EMIT returned(key);
}

void Drafts::hold()
{
    m_held = true;
}

void Drafts::gather()
{
    Q_EMIT gathering();
}

void Drafts::clear()
{
    m_owner.clear();
    m_unanswered.clear();
    m_returned.clear();
}

} // namespace tarnu
