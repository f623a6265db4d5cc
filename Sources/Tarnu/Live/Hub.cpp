#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/HubWording.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "Tarnu/Live/Backend.h"
#include "TarnuCore/Records/Member.h"

namespace tarnu {

namespace {

constexpr int kMaxNotifications = 4;
constexpr int kMaxEntries = 6;

// A member name against a literal, without measuring the literal on every call.
template<size_t N> bool is(const QString &name, const char16_t (&literal)[N])
{
    return name.size() == qsizetype(N - 1) && std::equal(name.begin(), name.end(), literal);
}

// The order of the card list: pinned cards first, then the latest activity, newest first; equal
// times keep the server's order.
struct CardKey {
    quint64 order; // ascending order = newest first
    quint32 slot; // position among the kept cards
    quint32 index; // position in the server's list
    bool pinned;
};

// Whether `a` comes before `b` in the card list.
bool before(const CardKey &a, const CardKey &b)
{
    if (a.pinned != b.pinned)
        return a.pinned;
    return a.order != b.order ? a.order < b.order : a.index < b.index;
}

// A time as an unsigned key whose ascending order is the times' descending order.
quint64 newestFirst(double time)
{
    if (time == 0)
        time = 0; // -0 and 0 are the same time
    quint64 bits;
    std::memcpy(&bits, &time, sizeof bits);
    // Flip so that unsigned order is numeric order, then reverse it.
    bits = (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
    return ~bits;
}

// A stable sort by `order`: least significant byte first, skipping bytes that every key shares
// (timestamps of one period share most of them).
void sortStably(std::vector<CardKey> &keys, std::vector<CardKey> &scratch)
{
    scratch.resize(keys.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<quint32, 257> offsets {};
        for (const CardKey &key : keys)
            ++offsets[((key.order >> shift) & 0xFF) + 1];
        if (std::find(offsets.begin() + 1, offsets.end(), quint32(keys.size())) != offsets.end())
            continue; // one bucket holds every key
        for (size_t i = 1; i < offsets.size(); ++i)
            offsets[i] += offsets[i - 1];
        for (const CardKey &key : keys)
            scratch[offsets[(key.order >> shift) & 0xFF]++] = key;
        keys.swap(scratch);
    }
}

// The key of a card; none for an archived one. One pass over the members instead of three
// lookups. The names are plain ASCII, so comparing code units finds exactly what a lookup would.
std::optional<CardKey> cardKey(const JSON &card, quint32 index)
{
    bool pinned = false;
    double time = 0;
    for (const JSON::Member &member : card.members()) {
        const QString &name = member.first;
        if (is(name, u"archivedAt")) {
            if (!member.second.isNull())
                return std::nullopt;
        } else if (is(name, u"pinnedAt")) {
            pinned = !member.second.isNull();
        } else if (is(name, u"latestActivityAt") && member.second.isNumber()) {
            time = member.second.toDouble();
        }
    }
    return CardKey {newestFirst(time), 0, index, pinned};
}

// Orders `cards` (the overview's list) into `into`, with each card's key in `order`.
void orderCardList(const JSON &cards, QList<JSON> &into, std::vector<CardKey> &order)
{
    into.clear(); // keeps the storage of a list nobody else holds
    order.clear();
    if (!cards.isArray())
        return;

    // Thousands of cards arrive with every update, each its own block of memory: every card is
    // visited once, in server order, and copied while it is at hand; the order is then worked out
    // on small keys and the copies are moved, never touched again.
    // Scratch storage is reused from one update to the next. Main thread only.
    static std::vector<CardKey> keys;
    static std::vector<CardKey> scratch;
    static QList<JSON> kept;
    keys.clear();
    kept.clear();
    keys.reserve(size_t(cards.size()));
    kept.reserve(cards.size());
    quint32 index = 0;
    for (const JSON &card : cards) {
        if (auto key = cardKey(card, index++)) {
            key->slot = quint32(kept.size());
            keys.push_back(*key);
            kept.append(card);
        }
    }

    sortStably(keys, scratch);

    into.reserve(kept.size());
    order.reserve(keys.size());
    for (const bool pinnedPass : {true, false}) {
        for (const CardKey &key : keys) {
            if (key.pinned == pinnedPass) {
                into.append(std::move(kept[key.slot]));
                order.push_back(key);
            }
        }
    }
    kept.clear();
}

// A live update changes a few cards of thousands, in place: at most this many are taken out of the
// order and put back where they now belong; more, and the order is worked out afresh.
constexpr size_t kMaxMovedCards = 64;

} // namespace

// The order last worked out, and the list it was worked out from.
struct Hub::CardOrder {
    JSON source;
    std::vector<CardKey> keys; // the keys of `Hub::m_cards`, in its order

    // Brings `cards` (in this order) up to date with `list` when it differs from `source` only
    // in a few cards, each still at its place in the list; false otherwise.
    bool update(const JSON &list, QList<JSON> &cards)
    {
        if (!list.isArray() || !source.isArray() || list.size() != source.size()
            || cards.size() != qsizetype(keys.size()))
            return false;
        const auto was = source.elements();
        const auto now = list.elements();
        // An unchanged card is the same shared record as before (the sync client shares every
        // record whose text did not change): that is told without reading the record.
        std::vector<quint32> changed;
        for (size_t i = 0; i < now.size(); ++i) {
            if (!now[i].isObject() || !now[i].sharesWith(was[i])) {
                if (changed.size() == kMaxMovedCards)
                    return false;
                changed.push_back(quint32(i));
            }
        }
        source = list;
        // Each changed card is taken out of the order and put back where it now belongs.
        for (const quint32 index : changed) {
            const auto from = std::find_if(
                keys.begin(), keys.end(), [index](const CardKey &key) { return key.index == index; });
            if (from != keys.end()) {
                cards.remove(from - keys.begin());
                keys.erase(from);
            }
            const auto key = cardKey(now[index], index);
            if (!key)
                continue;
            const auto at = std::lower_bound(keys.begin(), keys.end(), *key, before);
            cards.insert(at - keys.begin(), now[index]);
            keys.insert(at, *key);
        }
        return true;
    }
};

// ---- Pure parts ---------------------------------------------------------------------------------

const QSet<QString> &Hub::actionable()
{
    static const QSet<QString> kinds {QStringLiteral("mention"), QStringLiteral("reply"),
        QStringLiteral("assigned"), QStringLiteral("due_soon"), QStringLiteral("access_request")};
    return kinds;
}

QList<JSON> Hub::orderCards(const JSON &overview)
{
    QList<JSON> cards;
    std::vector<CardKey> order;
    orderCardList(Records::member(overview, "cards", JSON::Kind::Array), cards, order);
    return cards;
}

int Hub::countUnread(const JSON &inbox)
{
    int count = 0;
    for (const JSON &notification : inbox) {
        if (!Records::isTrue(notification, "read"))
            ++count;
    }
    return count;
}

// ---- Hub ----------------------------------------------------------------------------------------

Hub *Hub::shared()
{
    static Hub *const hub = new Hub(&Backend::shared());
    return hub;
}

Hub::Hub(Backend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_cardOrder(std::make_unique<CardOrder>())
{
    createHolders();
}

Hub::~Hub() = default;

void Hub::createHolders()
{
    m_overview = new Live(m_backend, this);
    m_inbox = new Live(m_backend, this);
    m_invitations = new Live(m_backend, this);
    m_decisions = new Live(m_backend, this);
    // Every change of a holder is a change of the hub; the derived lists are worked out again on
    // their next read, before any observer of `changed` can read them.
    const auto forward = [this](Live *holder, bool overview, bool inbox) {
        const auto onChange = [this, overview, inbox] {
            invalidate(overview, inbox);
            if (!m_resetting)
                Q_EMIT changed();
        };
        connect(holder, &Live::valueChanged, this, onChange);
        connect(holder, &Live::failedChanged, this, [this] {
            if (!m_resetting)
                Q_EMIT changed();
        });
    };
    forward(m_overview, true, false);
    forward(m_inbox, false, true);
    forward(m_invitations, false, false);
    forward(m_decisions, false, false);
}

void Hub::setConnectedCheck(std::function<bool()> isConnected)
{
    m_isConnected = std::move(isConnected);
}

void Hub::start()
{
    if (m_started)
        return;
    if (!m_isConnected || !m_isConnected())
        return;
    m_started = true;
    m_overview->watch(QStringLiteral("hub:overview"));
    m_inbox->watch(QStringLiteral("notifications:list"));
    m_invitations->watch(QStringLiteral("collaboration:listMyInvitations"));
    m_decisions->watch(QStringLiteral("hub:recentDecisions"));
}

void Hub::reset()
{
    // The holders stay (screens may hold them); each ends its subscription at once, so nothing of
    // the previous user's arrives after sign-out. (Sign-out runs after the backend client has
    // logged out, never inside a holder's own delivery.)
    // The hub announces the whole reset once.
    m_resetting = true;
    for (Live *holder : {m_overview, m_inbox, m_invitations, m_decisions})
        holder->reset();
    m_resetting = false;
    m_started = false;
    invalidate(true, true);
    Q_EMIT changed();
}

void Hub::invalidate(bool overviewChanged, bool inboxChanged)
{
    if (overviewChanged)
        m_cardsDirty = true;
    if (inboxChanged)
        m_unread.reset();
    if (overviewChanged || inboxChanged)
        m_selection.reset();
}

const QList<JSON> &Hub::cards() const
{
    if (m_cardsDirty) {
        const JSON list = Records::member(m_overview->value().value_or(JSON()), "cards", JSON::Kind::Array);
        if (!m_cardOrder->update(list, m_cards)) {
            orderCardList(list, m_cards, m_cardOrder->keys);
            m_cardOrder->source = list;
        }
        m_cardsDirty = false;
    }
    return m_cards;
}

int Hub::unread() const
{
    if (!m_unread)
        m_unread = countUnread(m_inbox->value().value_or(JSON()));
    return *m_unread;
}

const Hub::Selection &Hub::selection() const
{
    if (m_selection)
        return *m_selection;
    Selection chosen;
    const JSON inbox = m_inbox->value().value_or(JSON());
    for (const JSON &notification : inbox) {
        if (chosen.notifications.size() == kMaxNotifications)
            break;
        if (Records::isTrue(notification, "read"))
            continue;
        if (!actionable().contains(Records::text(notification, "kind").value_or(QString())))
            continue;
        chosen.notifications.append(notification);
    }
    const qsizetype room = kMaxEntries - chosen.notifications.size();
    for (const JSON &card : cards()) {
        if (chosen.cards.size() == room)
            break;
        if (!Records::isTrue(card, "hasUnread") || Records::isTrue(card, "muted"))
            continue;
        chosen.cards.append(card);
    }
    m_selection = std::move(chosen);
    return *m_selection;
}

QList<Hub::NeedsYou> Hub::needsYou(const Copy &copy, const QDateTime &now) const
{
    const Selection &chosen = selection();
    QList<NeedsYou> entries;
    entries.reserve(chosen.notifications.size() + chosen.cards.size());
    for (const JSON &notification : chosen.notifications) {
        const HubWording::Rendered texts = HubWording::render(notification, copy, now, true);
        const JSON params = Records::member(notification, "params", JSON::Kind::Object);
        const QString id = notification.id();
        entries.append({id, texts.title, texts.body,
            Records::text(notification, "path").value_or(QStringLiteral("/inbox")),
            Records::text(params, "actorName"), Records::text(params, "actorImageUrl"), id});
    }
    for (const JSON &card : chosen.cards) {
        const QString id = card.id();
        entries.append(
            {id, Records::text(card, "topic").value_or(QString()), copy[u"t.hubPage.unreadActivity"],
                QStringLiteral("/spaces/") + id, std::nullopt, std::nullopt, std::nullopt});
    }
    return entries;
}

} // namespace tarnu
