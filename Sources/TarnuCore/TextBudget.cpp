#include "TarnuCore/TextBudget.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

namespace tarnu::TextBudget {

namespace {

// The grapheme boundaries of a text by Unicode's rules, which decide each boundary from the text
// before it and the one code point after it: boundaries read on the head of a text are those of
// the whole. (The system's finder tailors some scripts by runs, so that what it finds after a
// Myanmar letter depends on text far beyond, and even falls between the halves of a code point.)
class Clusters {
public:
    explicit Clusters(QStringView text)
    {
        // Opening the rules costs more than reading a short text with them: each thread keeps one
        // reader and hands it to one user at a time.
        Kept &kept = keptReader();
        if (!kept.busy) {
            if (!kept.breaks)
                kept.breaks = open();
            if (kept.breaks) {
                m_breaks = kept.breaks;
                m_kept = true;
                kept.busy = true;
            }
        }
        if (!m_breaks)
            m_breaks = open();
        if (!m_breaks)
            return;
        UErrorCode status = U_ZERO_ERROR;
        ubrk_setText(m_breaks, text.utf16(), int32_t(text.size()), &status);
        if (U_FAILURE(status))
            release();
    }
    ~Clusters() { release(); }
    Clusters(const Clusters &) = delete;
    Clusters &operator=(const Clusters &) = delete;

    // The next boundary after the last one answered (the first is after 0), or -1 past the end.
    qsizetype next()
    {
        if (!m_breaks)
            return -1;
        const int32_t at = ubrk_next(m_breaks);
        return at == UBRK_DONE ? -1 : qsizetype(at);
    }

private:
    struct Kept {
        UBreakIterator *breaks = nullptr;
        bool busy = false;
        ~Kept() { ubrk_close(breaks); }
    };
    static Kept &keptReader()
    {
        thread_local Kept kept;
        return kept;
    }
    static UBreakIterator *open()
    {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator *breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            ubrk_close(breaks);
            return nullptr;
        }
        return breaks;
    }
    void release()
    {
        if (m_kept)
            keptReader().busy = false;
        else
            ubrk_close(m_breaks);
        m_breaks = nullptr;
        m_kept = false;
    }

    UBreakIterator *m_breaks = nullptr;
    bool m_kept = false;
};

// At most a base letter and its kept marks, each of two units.
constexpr qsizetype kUnitsPerGrapheme = 2 * (1 + kMarksPerBase);
// A cluster longer than this is a chain that no text needs whole (the longest emoji sequences
// take about twenty units): cut() may end inside it when nothing else fits.
constexpr qsizetype kLongCluster = 64;

bool isMark(char32_t c)
{
    // No combining mark comes before U+0300: most letters of most texts need no table.
    if (c < 0x300)
        return false;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The code point at `i` and the units it takes (a lone surrogate is one of its own).
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    return {c.unicode(), 1};
}

bool isOverride(char32_t c)
{
    return c >= 0x202A && c <= 0x202E;
}

// Counts the marks that belong to one base letter. The count starts again only at a code point
// that begins a new cluster and is drawn as a letter of its own: marks, joiners, variation
// selectors, emoji modifiers, tags and the other default-ignorable characters (a dropped override
// among them) all leave the marks on either side of them on the same letter.
class MarkCount {
public:
    // Whether `c`, coming next, is a mark beyond the cap.
    bool overCap(char32_t c) const { return isMark(c) && m_marks >= kMarksPerBase; }
    // Counts `c` as kept.
    void keep(char32_t c)
    {
        if (isMark(c))
            ++m_marks;
        else if (!continuesCluster(c))
            m_marks = 0;
        m_previous = c;
    }

private:
    bool continuesCluster(char32_t c) const
    {
        if (c < 0x300)
            return c == 0xAD; // the soft hyphen: the one default-ignorable character down here
        if (u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            return true;
        switch (u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
        case U_GCB_EXTEND:
        case U_GCB_ZWJ:
        case U_GCB_SPACING_MARK:
            return true;
        default:
            // An emoji joined to the one before it.
            return m_previous == 0x200D && u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC);
        }
    }

    int m_marks = 0;
    char32_t m_previous = 0;
};

// The end of the prefix of `text` whose boundaries are known: the whole text when `whole`, else
// up to the last grapheme boundary before its end (the cluster running past it is left out);
// at most `graphemes` clusters.
qsizetype graphemeEnd(QStringView text, qsizetype graphemes, bool whole)
{
    Clusters clusters(text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < graphemes; ++n) {
        const qsizetype next = clusters.next();
        if (next < 0 || (!whole && next >= text.size()))
            break;
        end = next;
    }
    if (end == 0 && !text.isEmpty() && !whole) {
        // One cluster longer than the budget (an emoji chain joined without end): cut it at a
        // code point boundary.
        end = text.size();
        if (end > 0 && text.at(end - 1).isHighSurrogate())
            --end;
    }
    return end;
}

} // namespace

QString fit(QStringView text, qsizetype graphemes, Overrides overrides)
{
    graphemes = std::max<qsizetype>(0, graphemes);
    const qsizetype units = graphemes * kUnitsPerGrapheme;
    const bool drop = overrides == Overrides::Drop;
    // Whole and clean: nothing to drop, and no more graphemes than units.
    if (text.size() <= graphemes) {
        bool clean = true;
        MarkCount marks;
        for (qsizetype i = 0; clean && i < text.size();) {
            const auto [c, length] = codePointAt(text, i);
            clean = !marks.overCap(c) && !(drop && isOverride(c));
            marks.keep(c);
            i += length;
        }
        if (clean)
            return text.toString();
    }

    QString kept;
    kept.reserve(std::min(text.size(), units) + 1);
    MarkCount marks;
    qsizetype i = 0;
    // Dropped marks and overrides are read too, up to this many units.
    const qsizetype scan = std::min(text.size(), units * 64);
    while (i < scan && kept.size() < units) {
        const auto [c, length] = codePointAt(text, i);
        if (!marks.overCap(c) && !(drop && isOverride(c))) {
            kept.append(text.mid(i, length));
            marks.keep(c);
        }
        i += length;
    }
    // Marks beyond the cap (and overrides) that follow the kept prefix are dropped with it.
    while (i < scan) {
        const auto [c, length] = codePointAt(text, i);
        if (!marks.overCap(c) && !(drop && isOverride(c)))
            break;
        i += length;
    }
    const bool whole = i >= text.size();
    const qsizetype end = graphemeEnd(kept, graphemes, whole);
    if (whole && end >= kept.size())
        return kept;
    kept.truncate(end);
    kept.append(QChar(0x2026));
    return kept;
}

namespace {

// Where the first mark beyond the cap starts; the size when none does.
qsizetype firstToCap(QStringView text)
{
    MarkCount marks;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto [c, length] = codePointAt(text, i);
        if (marks.overCap(c))
            break;
        marks.keep(c);
        i += length;
    }
    return i;
}

QString capMarksFrom(QStringView text, qsizetype from)
{
    QString kept = text.first(from).toString();
    MarkCount marks;
    for (qsizetype i = 0; i < text.size();) {
        const auto [c, length] = codePointAt(text, i);
        if (!marks.overCap(c)) {
            if (i >= from)
                kept.append(text.mid(i, length));
            marks.keep(c);
        }
        i += length;
    }
    return kept;
}

} // namespace

QString capMarks(QStringView text)
{
    // Most texts have no mark to drop: found, the copy starts there.
    const qsizetype i = firstToCap(text);
    return i == text.size() ? text.toString() : capMarksFrom(text, i);
}

QString capMarks(const QString &text)
{
    // A text with nothing to cut is the same text, shared rather than copied.
    const qsizetype i = firstToCap(text);
    return i == text.size() ? text : capMarksFrom(text, i);
}

namespace {

// The last grapheme boundary of `text` within its first `units` units (0 when there is none).
qsizetype lastBoundary(QStringView text, qsizetype units)
{
    // Whether a boundary lies at `units` depends on the whole code point that starts there.
    qsizetype known = std::min(text.size(), units + 1);
    if (known < text.size() && text[known - 1].isHighSurrogate() && text[known].isLowSurrogate())
        ++known;
    Clusters clusters(text.first(known));
    qsizetype end = 0;
    for (qsizetype next = clusters.next(); next >= 0 && next <= units; next = clusters.next())
        end = next;
    return end;
}

qsizetype cutAt(QStringView text, qsizetype units, bool mayCutCluster)
{
    if (text.size() <= units)
        return text.size();
    // Between two printable ASCII characters there is always a boundary: found a little before
    // the cut, only the rest needs looking at.
    constexpr qsizetype kLookBack = 64;
    const auto plain = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; };
    for (qsizetype at = units - 1; at > 0 && at > units - kLookBack; --at) {
        if (plain(text[at - 1]) && plain(text[at]))
            return at + cutAt(text.sliced(at), units - at, false);
    }
    const qsizetype end = lastBoundary(text, units);
    if (end > 0 || !mayCutCluster || units <= 0)
        return end;
    // The first cluster alone is longer than `units`: kept out whole, unless it is a chain longer
    // than any cluster a text needs, which is cut at a code point boundary instead.
    if (units < kLongCluster && lastBoundary(text, kLongCluster) > 0)
        return 0;
    return text[units - 1].isHighSurrogate() ? units - 1 : units;
}

} // namespace

qsizetype cut(QStringView text, qsizetype units)
{
    return cutAt(text, std::max<qsizetype>(0, units), true);
}

namespace {

void raise(std::atomic<qsizetype> &to, qsizetype value)
{
    qsizetype seen = to.load();
    while (value > seen && !to.compare_exchange_weak(seen, value)) { }
}

} // namespace

void Meter::note(qsizetype units)
{
    total += units;
    raise(longest, units);
    raise(heaviestPass, pass += units);
}

void Meter::newPass()
{
    pass = 0;
}

void Meter::reset()
{
    longest = 0;
    total = 0;
    pass = 0;
    heaviestPass = 0;
}

Meter &meter()
{
    static Meter m;
    return m;
}

qsizetype graphemesEnd(QStringView text, qsizetype count)
{
    return graphemeEnd(text, count, true);
}

qsizetype graphemes(QStringView text)
{
    if (text.isEmpty())
        return 0;
    Clusters clusters(text);
    qsizetype count = 0;
    while (clusters.next() >= 0)
        ++count;
    return count;
}

} // namespace tarnu::TextBudget
