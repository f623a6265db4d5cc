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
#include <tuple>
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

// The text kept for a value, and where the value starts in it. A kept result must not keep the
// frame's other results (or the rest of a large message) alive with it: the value's own text is
// copied out, unless it is nearly the whole buffer, which is then kept as it is, shared (copying a
// large text takes longer than reading it).
std::pair<QByteArray, qsizetype> keptText(const QByteArray &buffer, JSONText::Range range)
{
    const qsizetype length = range.second - range.first;
    QByteArray shared = buffer;
    // (A buffer over memory it does not own is always copied.)
    if (buffer.size() - length <= length / 8 && shared.data_ptr().d_ptr())
        return {std::move(shared), range.first};
    return {QByteArray(buffer.constData() + range.first, length), 0};
}

} // namespace

JSONText::JSONText(QByteArray buffer, Locate locate, JSON value)
    : m_buffer(std::move(buffer))
    , m_locate(std::move(locate))
    , m_value(std::move(value))
{
}

JSONText::JSONText(QByteArray buffer, Range range, JSON value, std::unique_ptr<Index> index)
    : m_value(std::move(value))
    , m_index(std::move(index))
{
    qsizetype begin;
    std::tie(m_buffer, begin) = keptText(buffer, range);
    m_index->begin = begin;
    m_index->end = begin + (range.second - range.first);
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
                qsizetype begin;
                std::tie(m_buffer, begin) = keptText(m_buffer, *range);
                m_index->begin = begin;
                m_index->end = begin + (range->second - range->first);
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

namespace {

using List = JSONText::Index::List;

// A run of changed elements: old elements [from, to) are replaced by `values`.
struct Run {
    qsizetype from = 0;
    qsizetype to = 0;
    QList<JSON> values;
    std::vector<std::pair<qsizetype, qsizetype>> spans; // in the new text
    qsizetype shift = 0; // new position minus old position after the run
};

// The held text and the new one, compared inside one list of the held text.
struct Comparison {
    const char *old = nullptr;
    qsizetype oldSize = 0;
    const char *text = nullptr;
    qsizetype size = 0;
    const List *list = nullptr;
    qsizetype count = 0; // the list's elements
    mutable qsizetype decodable = -1; // bytes of new elements that may still be decoded; -1: any
};

// How far the two texts are known to agree, as the runs are read.
struct Cursor {
    qsizetype oldAt = 0; // old[oldAt..] is being compared with text[newAt..]
    qsizetype newAt = 0;
    qsizetype decided = 0; // elements before this are settled
    qsizetype newSize = -1; // the new text's length, once its end has lined up with the old one's
};

// Past the comma before an element when one is due (`comma`), and the white space around it;
// none when the comma is missing.
std::optional<qsizetype> skipComma(const Comparison &c, qsizetype at, bool comma)
{
    qsizetype next = skipSpace(c.text, c.size, at);
    if (!comma)
        return next;
    if (next >= c.size || c.text[next] != ',')
        return std::nullopt;
    return skipSpace(c.text, c.size, next + 1);
}

// Does the new text at `at` go on with old element `to`, exactly as it was? Then the run ends
// before it, and the comparison goes on from there.
bool linesUpWithElement(const Comparison &c, qsizetype at, qsizetype to, bool comma, Run &run, Cursor &cursor)
{
    const auto next = skipComma(c, at, comma);
    if (!next)
        return false;
    const qsizetype start = c.list->starts[size_t(to)];
    const qsizetype length = c.list->ends[size_t(to)] - start;
    if (*next + length > c.size || !sameBytes(c.text + *next, c.old + start, length))
        return false;
    run.to = to;
    run.shift = *next - start;
    cursor.oldAt = start;
    cursor.newAt = *next;
    cursor.decided = to + 1;
    return true;
}

// Does the new text at `at` go on with the old text after the list's last element, to its end?
// Then the run takes the list's last elements, and the new text's length is known.
bool linesUpWithEnd(const Comparison &c, qsizetype at, Run &run, Cursor &cursor)
{
    const qsizetype tail = c.count == 0 ? c.list->open + 1 : c.list->ends[size_t(c.count - 1)];
    const qsizetype length = c.oldSize - tail;
    if (at + length > c.size || !sameBytes(c.text + at, c.old + tail, length))
        return false;
    run.to = c.count;
    run.shift = at - tail;
    cursor.newSize = at + length;
    return true;
}

// After `made` new elements, does the rest line up with an old element (or the list's end)? The
// same count of elements replaced is tried first, then fewer or more.
bool lineUp(const Comparison &c, qsizetype at, qsizetype made, Run &run, Cursor &cursor)
{
    const qsizetype from = run.from;
    const qsizetype same = from + made;
    const bool comma = from > 0 || made > 0;
    for (qsizetype step = 0; step <= 4; ++step) {
        const qsizetype to = step == 0 ? same : same + (step % 2 ? -(step + 1) / 2 : step / 2);
        if (to < from || to > c.count || (to == from && made == 0) || (step > 0 && to == same))
            continue;
        if (to < c.count ? linesUpWithElement(c, at, to, comma, run, cursor)
                         : linesUpWithEnd(c, at, run, cursor))
            return true;
    }
    return false;
}

// Decodes the new element at `at` (after its comma when one is due) into the run; where it ends,
// or none when it is not one.
std::optional<qsizetype> readElement(const Comparison &c, qsizetype at, bool comma, Run &run)
{
    const auto start = skipComma(c, at, comma);
    if (!start)
        return std::nullopt;
    int depth = 0;
    const qsizetype end = skipValue(c.text, c.size, *start, &depth);
    if (end < 0 || depth > kMaxElementDepth)
        return std::nullopt;
    if (c.decodable >= 0) {
        if (end - *start > c.decodable)
            return std::nullopt;
        c.decodable -= end - *start;
    }
    std::optional<JSON> element = JSON::parse(QByteArrayView(c.text + *start, end - *start));
    if (!element)
        return std::nullopt;
    run.values.append(std::move(*element));
    run.spans.emplace_back(*start, end);
    return end;
}

// The run of changed elements from old element `from`, its new text starting at `at`: new
// elements are read one at a time until the text after them lines up with the old one again.
std::optional<Run> readRun(const Comparison &c, qsizetype from, qsizetype at, Cursor &cursor)
{
    Run run;
    run.from = from;
    for (qsizetype made = 0;; ++made) {
        if (lineUp(c, at, made, run, cursor))
            return run;
        if (made == kMaxNewInRun)
            return std::nullopt;
        const auto end = readElement(c, at, from > 0 || made > 0, run);
        if (!end)
            return std::nullopt;
        at = *end;
    }
}

// Every run of changed elements, from the first difference (at `differs` in the old text) to the
// end of the text; the cursor ends with the new text's length.
std::optional<std::vector<Run>> readRuns(const Comparison &c, qsizetype differs, Cursor &cursor)
{
    const List &list = *c.list;
    std::vector<Run> runs;
    for (;;) {
        if (runs.size() == size_t(kMaxRuns) || !(list.open < differs && differs <= list.close))
            return std::nullopt;
        // The run starts at the boundary before the difference: after the last element ending at
        // or before it.
        const auto past = std::upper_bound(list.ends.begin(), list.ends.end(), differs);
        const qsizetype from = qsizetype(past - list.ends.begin());
        if (from < cursor.decided)
            return std::nullopt;
        const qsizetype boundary = from == 0 ? list.open + 1 : list.ends[size_t(from - 1)];
        auto run = readRun(c, from, cursor.newAt + (boundary - cursor.oldAt), cursor);
        if (!run)
            return std::nullopt;
        runs.push_back(std::move(*run));
        if (cursor.newSize >= 0)
            return runs;
        // Past the element just matched, compare on to the end of the old text.
        const qsizetype rest = c.oldSize - cursor.oldAt;
        const qsizetype agree
            = mismatch(c.text + cursor.newAt, c.old + cursor.oldAt, std::min(rest, c.size - cursor.newAt));
        if (agree == rest) {
            cursor.newSize = cursor.newAt + rest;
            return runs;
        }
        if (agree == c.size - cursor.newAt)
            return std::nullopt;
        differs = cursor.oldAt + agree;
    }
}

// The new list: the held elements between the runs, shared, and the runs' new ones; `places` gets
// where each lies in the new text.
JSON buildList(const JSON &held, const List &list, const std::vector<Run> &runs, List &places)
{
    const auto elements = held.elements();
    const qsizetype count = qsizetype(list.starts.size());
    qsizetype newCount = count;
    for (const Run &run : runs)
        newCount += run.values.size() - (run.to - run.from);
    auto *node = ArrayNode::create(newCount);
    places.member = list.member;
    places.open = list.open;
    places.starts.reserve(size_t(newCount));
    places.ends.reserve(size_t(newCount));
    const auto append = [&](const JSON &element, qsizetype start, qsizetype end) {
        new (node->items() + node->size) JSON(element);
        ++node->size;
        places.starts.push_back(start);
        places.ends.push_back(end);
    };
    qsizetype shift = 0;
    qsizetype taken = 0;
    const auto keep = [&](qsizetype upTo) {
        for (; taken < upTo; ++taken)
            append(elements[size_t(taken)], list.starts[size_t(taken)] + shift,
                list.ends[size_t(taken)] + shift);
    };
    for (const Run &run : runs) {
        keep(run.from);
        for (qsizetype i = 0; i < run.values.size(); ++i)
            append(run.values[i], run.spans[size_t(i)].first, run.spans[size_t(i)].second);
        taken = run.to;
        shift = run.shift;
    }
    keep(count);
    places.close = list.close + shift;
    return JSONAccess::wrap(node);
}

// The object with member `member` holding `value` instead, its other members shared.
JSON withMember(const JSON &object, int member, const JSON &value)
{
    const auto members = object.members();
    auto *node = ObjectNode::create(qsizetype(members.size()));
    bool ascii = true;
    for (size_t i = 0; i < members.size(); ++i) {
        new (node->members() + node->size)
            JSON::Member(members[i].first, i == size_t(member) ? value : members[i].second);
        ++node->size;
        ascii = ascii && json::isAscii(QStringView(members[i].first));
    }
    node->finish(ascii);
    return JSONAccess::wrap(node);
}

// The places of the new text's lists: the changed one's new places, those before it as they
// were, those after it moved by the change in length.
std::unique_ptr<JSONText::Index> movedIndex(
    const JSONText::Index &index, const List *changed, List places, qsizetype moved)
{
    auto result = std::make_unique<JSONText::Index>();
    for (const List &other : index.lists) {
        if (&other == changed) {
            result->lists.push_back(std::move(places));
            continue;
        }
        List copy = other;
        if (other.open > changed->close) {
            copy.open += moved;
            copy.close += moved;
            for (qsizetype &p : copy.starts)
                p += moved;
            for (qsizetype &p : copy.ends)
                p += moved;
        }
        result->lists.push_back(std::move(copy));
    }
    return result;
}

} // namespace

std::optional<JSONText::Next> JSONText::next(
    const QByteArray &buffer, qsizetype begin, qsizetype mostDecodedBytes) const
{
    prepare();
    if (!m_index || begin < 0 || begin > buffer.size())
        return std::nullopt;
    const Index &index = *m_index;
    Comparison c;
    c.old = m_buffer.constData() + index.begin;
    c.oldSize = index.end - index.begin;
    c.text = buffer.constData() + begin;
    c.size = buffer.size() - begin;
    c.decodable = mostDecodedBytes;

    // Where the texts first differ tells which list changed; the same text is the same value.
    const qsizetype common = mismatch(c.text, c.old, std::min(c.oldSize, c.size));
    if (common == c.oldSize)
        return Next {m_value, begin + c.oldSize, true, shared_from_this()};
    if (common == c.size)
        return std::nullopt; // the new text ends inside the old one's
    c.list = index.listAt(common);
    if (!c.list)
        return std::nullopt;
    c.count = qsizetype(c.list->starts.size());

    Cursor cursor;
    const auto runs = readRuns(c, common, cursor);
    if (!runs)
        return std::nullopt;

    const int member = c.list->member;
    List places;
    const JSON list
        = buildList(member < 0 ? m_value : m_value.members()[size_t(member)].second, *c.list, *runs, places);
    JSON value = member < 0 ? list : withMember(m_value, member, list);
    auto moved = movedIndex(index, c.list, std::move(places), cursor.newSize - c.oldSize);
    auto kept = std::shared_ptr<const JSONText>(
        new JSONText(buffer, Range {begin, begin + cursor.newSize}, value, std::move(moved)));
    return Next {std::move(value), begin + cursor.newSize, false, std::move(kept)};
}

} // namespace tarnu
