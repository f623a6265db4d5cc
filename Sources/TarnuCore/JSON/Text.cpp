// A decoded value kept with its text; a new version of the text decoded by what changed.
//
// The text of a live result sent again differs from the last one in a few records. The new text
// is compared with the held one byte for byte (as fast as memory is read); where they differ, the
// changed elements of the list holding them are lexed and decoded on their own, and every other
// element is the held value's, shared. Lists looked at: the value itself when it is an array, or
// the arrays that are members of it when it is an object.
#include "TarnuCore/JSON/Text.h"

#include "TarnuCore/JSON/Nodes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarnu {

namespace {

using ArrayNode = JSONAccess::ArrayNode;
using ObjectNode = JSONAccess::ObjectNode;

// How many runs of changed elements, and how many new elements in a run, are followed before the
// text is left to a whole decode.
constexpr int kMaxRuns = 32;
constexpr int kMaxNewInRun = 16;
// Changed elements nested deeper than this are left to the whole decode, which knows the depth
// of the message around them.
constexpr int kMaxElementDepth = 1000;
// Texts shorter than this decode whole as fast as they compare.
constexpr qsizetype kMinTextBytes = 16 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

qsizetype skipSpace(const char *s, qsizetype n, qsizetype i)
{
    while (i < n && isSpace(s[i]))
        ++i;
    return i;
}

// Past the string starting at s[i] ('"').
qsizetype skipString(const char *s, qsizetype n, qsizetype i)
{
    qsizetype from = i + 1;
    for (;;) {
        if (from >= n)
            return -1;
        const void *found = std::memchr(s + from, '"', size_t(n - from));
        if (!found)
            return -1;
        const qsizetype quote = static_cast<const char *>(found) - s;
        qsizetype slash = quote;
        while (slash > i + 1 && s[slash - 1] == '\\')
            --slash;
        if ((quote - slash) % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
}

// Past the value starting at s[i]; `depth` gets its deepest nesting.
qsizetype skipValue(const char *s, qsizetype n, qsizetype i, int *deepest = nullptr)
{
    if (i >= n)
        return -1;
    int depth = 0;
    int most = 0;
    do {
        if (i >= n)
            return -1;
        const char c = s[i];
        if (c == '"') {
            i = skipString(s, n, i);
            if (i < 0)
                return -1;
        } else if (c == '[' || c == '{') {
            most = std::max(most, ++depth);
            ++i;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return -1;
            --depth;
            ++i;
        } else if (depth == 0) {
            // A number or a literal.
            qsizetype j = i;
            while (j < n && !isSpace(s[j]) && s[j] != ',' && s[j] != ']' && s[j] != '}' && s[j] != ':')
                ++j;
            if (j == i)
                return -1;
            i = j;
        } else {
            ++i;
        }
    } while (depth > 0);
    if (deepest)
        *deepest = most;
    return i;
}

// The length of the common start of a and b (at most n bytes).
qsizetype mismatch(const char *a, const char *b, qsizetype n)
{
    qsizetype i = 0;
    // Large blocks through memcmp (vectorised), then the block that differs byte by byte.
    constexpr qsizetype kBlock = 4096;
    while (i + kBlock <= n && std::memcmp(a + i, b + i, size_t(kBlock)) == 0)
        i += kBlock;
    constexpr qsizetype kWord = 8;
    while (i + kWord <= n) {
        quint64 x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            break;
        i += kWord;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

bool sameBytes(const char *a, const char *b, qsizetype n)
{
    return std::memcmp(a, b, size_t(n)) == 0;
}

} // namespace

// One list of the value: where it and its elements lie, relative to the start of the value's text.
struct JSONText::Index {
    struct List {
        qsizetype open = 0; // '['
        qsizetype close = 0; // ']'
        int member = -1; // the value's member holding it; -1: the value is the list
        std::vector<qsizetype> starts;
        std::vector<qsizetype> ends;
    };
    qsizetype begin = 0;
    qsizetype end = 0;
    std::vector<List> lists; // in text order

    // The list whose brackets enclose `at` (the closing bracket included).
    const List *listAt(qsizetype at) const
    {
        for (const List &list : lists) {
            if (list.open < at && at <= list.close)
                return &list;
        }
        return nullptr;
    }
};

namespace {

// Reads the list whose '[' is at s[i], recording its elements; false when it is not one.
bool readList(const char *s, qsizetype n, qsizetype i, JSONText::Index::List &list)
{
    list.open = i;
    qsizetype at = skipSpace(s, n, i + 1);
    if (at < n && s[at] == ']') {
        list.close = at;
        return true;
    }
    for (;;) {
        const qsizetype end = skipValue(s, n, at);
        if (end < 0)
            return false;
        list.starts.push_back(at);
        list.ends.push_back(end);
        at = skipSpace(s, n, end);
        if (at >= n)
            return false;
        if (s[at] == ']') {
            list.close = at;
            return true;
        }
        if (s[at] != ',')
            return false;
        at = skipSpace(s, n, at + 1);
    }
}

// Where the lists of `value`, decoded from s[0, n), lie; null when its text does not match it
// element for element (an object with a repeated name, say).
std::unique_ptr<JSONText::Index> indexText(const char *s, qsizetype n, const JSON &value)
{
    auto index = std::make_unique<JSONText::Index>();
    if (n < 1)
        return nullptr;
    if (s[0] == '[' && value.isArray()) {
        JSONText::Index::List list;
        if (!readList(s, n, 0, list) || qsizetype(list.starts.size()) != value.size())
            return nullptr;
        index->lists.push_back(std::move(list));
        return index;
    }
    if (s[0] != '{' || !value.isObject())
        return nullptr;
    const auto members = value.members();
    int count = 0;
    qsizetype at = skipSpace(s, n, 1);
    if (at < n && s[at] == '}')
        return index;
    for (;;) {
        if (at >= n || s[at] != '"')
            return nullptr;
        at = skipString(s, n, at);
        if (at < 0)
            return nullptr;
        at = skipSpace(s, n, at);
        if (at >= n || s[at] != ':')
            return nullptr;
        at = skipSpace(s, n, at + 1);
        if (at >= n)
            return nullptr;
        qsizetype end;
        if (s[at] == '[') {
            JSONText::Index::List list;
            list.member = count;
            if (!readList(s, n, at, list))
                return nullptr;
            end = list.close + 1;
            // The decoded member must be this list, element for element.
            if (count < qsizetype(members.size()) && members[count].second.isArray()
                && members[count].second.size() == qsizetype(list.starts.size()))
                index->lists.push_back(std::move(list));
        } else {
            end = skipValue(s, n, at);
            if (end < 0)
                return nullptr;
        }
        ++count;
        at = skipSpace(s, n, end);
        if (at >= n)
            return nullptr;
        if (s[at] == '}')
            break;
        if (s[at] != ',')
            return nullptr;
        at = skipSpace(s, n, at + 1);
    }
    // A repeated name makes fewer members than the text has: its lists cannot be told apart.
    if (count != qsizetype(members.size()))
        return nullptr;
    return index;
}

} // namespace

namespace {

// The value's own text, apart from the frame it came in: a kept result must not keep the frame's
// other results (or the rest of a large message) alive with it.
QByteArray ownText(const QByteArray &buffer, JSONText::Range range)
{
    if (range.first == 0 && range.second == buffer.size())
        return buffer;
    return QByteArray(buffer.constData() + range.first, range.second - range.first);
}

} // namespace

JSONText::JSONText(QByteArray buffer, Locate locate, JSON value)
    : m_buffer(std::move(buffer))
    , m_locate(std::move(locate))
    , m_value(std::move(value))
{
}

JSONText::JSONText(QByteArray buffer, Range range, JSON value, std::unique_ptr<Index> index)
    : m_buffer(ownText(buffer, range))
    , m_value(std::move(value))
    , m_index(std::move(index))
{
    m_index->begin = 0;
    m_index->end = m_buffer.size();
    std::call_once(m_once, [] {});
    m_prepared.store(true, std::memory_order_release);
}

JSONText::~JSONText() = default;

qsizetype JSONText::skip(QByteArrayView text, qsizetype at)
{
    return skipValue(text.data(), text.size(), at);
}

void JSONText::prepare() const
{
    std::call_once(m_once, [this] {
        const std::optional<Range> range = m_locate ? m_locate(m_buffer) : std::nullopt;
        m_locate = nullptr;
        if (range && range->second - range->first >= kMinTextBytes && range->first >= 0
            && range->second <= m_buffer.size()) {
            m_index = indexText(m_buffer.constData() + range->first, range->second - range->first, m_value);
            if (m_index) {
                m_buffer = ownText(m_buffer, *range);
                m_index->begin = 0;
                m_index->end = m_buffer.size();
            }
        }
        if (!m_index)
            m_buffer = QByteArray(); // nothing to compare with: let the text go
        m_prepared.store(true, std::memory_order_release);
    });
}

qsizetype JSONText::heldBytes() const
{
    prepare();
    return m_buffer.size();
}

std::optional<JSONText::Next> JSONText::next(const QByteArray &buffer, qsizetype begin) const
{
    prepare();
    if (!m_index || begin < 0 || begin > buffer.size())
        return std::nullopt;
    const Index &index = *m_index;
    const char *old = m_buffer.constData() + index.begin;
    const qsizetype oldSize = index.end - index.begin;
    const char *text = buffer.constData() + begin;
    const qsizetype size = buffer.size() - begin;

    const qsizetype common = mismatch(text, old, std::min(oldSize, size));
    if (common == oldSize)
        return Next {m_value, begin + oldSize, true, shared_from_this()};
    if (common == size)
        return std::nullopt; // the new text ends inside the old one's

    const Index::List *list = index.listAt(common);
    if (!list)
        return std::nullopt;
    const qsizetype count = qsizetype(list->starts.size());

    // A run of changed elements: old elements [from, to) are replaced by `values`.
    struct Run {
        qsizetype from = 0;
        qsizetype to = 0;
        QList<JSON> values;
        std::vector<std::pair<qsizetype, qsizetype>> spans; // in the new text
        qsizetype shift = 0; // new position minus old position after the run
    };
    std::vector<Run> runs;
    qsizetype oldAt = 0; // positions known to agree: old[oldAt..] is being compared with text[newAt..]
    qsizetype newAt = 0;
    qsizetype differs = common; // old position of the first difference past them
    qsizetype decided = 0; // elements before this are settled
    qsizetype newSize = -1;
    while (newSize < 0) {
        if (runs.size() == size_t(kMaxRuns) || !(list->open < differs && differs <= list->close))
            return std::nullopt;
        // The boundary before the difference: after the last element ending at or before it.
        const auto past = std::upper_bound(list->ends.begin(), list->ends.end(), differs);
        const qsizetype from = qsizetype(past - list->ends.begin());
        if (from < decided)
            return std::nullopt;
        const qsizetype boundary = from == 0 ? list->open + 1 : list->ends[size_t(from - 1)];
        qsizetype at = newAt + (boundary - oldAt); // the same boundary in the new text
        Run run;
        run.from = from;
        bool aligned = false;
        for (int made = 0; !aligned; ++made) {
            // Does the rest line up with old element `to` (or the list's end)? Try the same count
            // of elements first, then fewer or more.
            const qsizetype same = from + made;
            for (qsizetype step = 0; step <= 4 && !aligned; ++step) {
                const qsizetype to = step == 0 ? same : same + (step % 2 ? -(step + 1) / 2 : step / 2);
                if (to < from || to > count || (to == from && made == 0) || (step > 0 && to == same))
                    continue;
                if (to < count) {
                    qsizetype next = skipSpace(text, size, at);
                    if (from > 0 || made > 0) {
                        if (next >= size || text[next] != ',')
                            continue;
                        next = skipSpace(text, size, next + 1);
                    }
                    const qsizetype start = list->starts[size_t(to)];
                    const qsizetype length = list->ends[size_t(to)] - start;
                    if (next + length > size || !sameBytes(text + next, old + start, length))
                        continue;
                    run.to = to;
                    run.shift = next - start;
                    oldAt = start;
                    newAt = next;
                    decided = to + 1;
                    aligned = true;
                } else {
                    const qsizetype tail = count == 0 ? list->open + 1 : list->ends[size_t(count - 1)];
                    const qsizetype length = oldSize - tail;
                    if (at + length > size || !sameBytes(text + at, old + tail, length))
                        continue;
                    run.to = count;
                    run.shift = at - tail;
                    newSize = at + length;
                    aligned = true;
                }
            }
            if (aligned)
                break;
            if (made == kMaxNewInRun)
                return std::nullopt;
            // One more new element.
            qsizetype start = skipSpace(text, size, at);
            if (from > 0 || made > 0) {
                if (start >= size || text[start] != ',')
                    return std::nullopt;
                start = skipSpace(text, size, start + 1);
            }
            int depth = 0;
            const qsizetype end = skipValue(text, size, start, &depth);
            if (end < 0 || depth > kMaxElementDepth)
                return std::nullopt;
            std::optional<JSON> element = JSON::parse(QByteArrayView(text + start, end - start));
            if (!element)
                return std::nullopt;
            run.values.append(std::move(*element));
            run.spans.emplace_back(start, end);
            at = end;
        }
        runs.push_back(std::move(run));
        if (newSize >= 0)
            break;
        // Past the element just matched, compare on to the end of the old text.
        const qsizetype rest = oldSize - oldAt;
        const qsizetype agree = mismatch(text + newAt, old + oldAt, std::min(rest, size - newAt));
        if (agree == rest) {
            newSize = newAt + rest;
            break;
        }
        if (agree == size - newAt)
            return std::nullopt;
        differs = oldAt + agree;
    }

    // The new list: the held elements between the runs, the runs' new ones.
    const JSON &held = list->member < 0 ? m_value : m_value.members()[size_t(list->member)].second;
    const auto elements = held.elements();
    qsizetype newCount = count;
    for (const Run &run : runs)
        newCount += run.values.size() - (run.to - run.from);
    auto *node = ArrayNode::create(newCount);
    auto newList = std::make_unique<Index>();
    Index::List places;
    places.member = list->member;
    places.open = list->open;
    places.starts.reserve(size_t(newCount));
    places.ends.reserve(size_t(newCount));
    qsizetype shift = 0;
    qsizetype taken = 0;
    const auto keep = [&](qsizetype upTo) {
        for (; taken < upTo; ++taken) {
            new (node->items() + node->size) JSON(elements[size_t(taken)]);
            ++node->size;
            places.starts.push_back(list->starts[size_t(taken)] + shift);
            places.ends.push_back(list->ends[size_t(taken)] + shift);
        }
    };
    for (const Run &run : runs) {
        keep(run.from);
        for (qsizetype i = 0; i < run.values.size(); ++i) {
            new (node->items() + node->size) JSON(run.values[i]);
            ++node->size;
            places.starts.push_back(run.spans[size_t(i)].first);
            places.ends.push_back(run.spans[size_t(i)].second);
        }
        taken = run.to;
        shift = run.shift;
    }
    keep(count);
    places.close = list->close + shift;
    JSON newHeld = JSONAccess::wrap(node);

    JSON value;
    if (list->member < 0) {
        value = std::move(newHeld);
    } else {
        const auto members = m_value.members();
        auto *object = ObjectNode::create(qsizetype(members.size()));
        bool ascii = true;
        for (size_t i = 0; i < members.size(); ++i) {
            new (object->members() + object->size)
                JSON::Member(members[i].first, i == size_t(list->member) ? newHeld : members[i].second);
            ++object->size;
            ascii = ascii && json::isAscii(QStringView(members[i].first));
        }
        object->finish(ascii);
        value = JSONAccess::wrap(object);
    }

    // The places of the new text's lists: those before the changed one as they were, those after
    // it moved by the change in length.
    const qsizetype moved = newSize - oldSize;
    for (const Index::List &other : index.lists) {
        if (&other == list) {
            newList->lists.push_back(std::move(places));
            continue;
        }
        Index::List copy = other;
        if (other.open > list->close) {
            copy.open += moved;
            copy.close += moved;
            for (qsizetype &p : copy.starts)
                p += moved;
            for (qsizetype &p : copy.ends)
                p += moved;
        }
        newList->lists.push_back(std::move(copy));
    }
    auto kept = std::shared_ptr<const JSONText>(
        new JSONText(buffer, Range {begin, begin + newSize}, value, std::move(newList)));
    return Next {std::move(value), begin + newSize, false, std::move(kept)};
}

} // namespace tarnu
