#include "TarnuCore/TextBudget.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace tarnu::TextBudget {

namespace {

// At most a base letter and its kept marks, each of two units.
constexpr qsizetype kUnitsPerGrapheme = 2 * (1 + kMarksPerBase);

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

// The end of the prefix of `text` whose boundaries are known: the whole text when `whole`, else
// up to the last grapheme boundary before its end (the cluster running past it is left out);
// at most `graphemes` clusters.
qsizetype graphemeEnd(const QString &text, qsizetype graphemes, bool whole)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < graphemes;) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || (!whole && next >= text.size()))
            break;
        end = next;
        ++n;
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
        int marks = 0;
        for (const QChar c : text) {
            marks = isMark(c.unicode()) ? marks + 1 : 0;
            if (marks > kMarksPerBase || (drop && isOverride(c.unicode())) || c.isSurrogate()) {
                clean = false;
                break;
            }
        }
        if (clean)
            return text.toString();
    }

    QString kept;
    kept.reserve(std::min(text.size(), units) + 1);
    int marks = 0;
    qsizetype i = 0;
    // Dropped marks and overrides are read too, up to this many units.
    const qsizetype scan = std::min(text.size(), units * 64);
    while (i < scan && kept.size() < units) {
        const auto [c, length] = codePointAt(text, i);
        const bool mark = isMark(c);
        marks = mark ? marks + 1 : 0;
        if (!(mark && marks > kMarksPerBase) && !(drop && isOverride(c)))
            kept.append(text.mid(i, length));
        i += length;
    }
    // Marks beyond the cap that follow the kept prefix belong to its last letter.
    while (i < scan && marks > 0) {
        const auto [c, length] = codePointAt(text, i);
        if (!isMark(c))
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

// Where the first run of marks to cut (or the first surrogate) starts; the size when none does.
qsizetype firstToCap(QStringView text)
{
    int marks = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        marks = isMark(text[i].unicode()) ? marks + 1 : 0;
        if (marks > kMarksPerBase || text[i].isSurrogate())
            break;
    }
    return i;
}

QString capMarksFrom(QStringView text, qsizetype i)
{
    QString kept = text.first(i).toString();
    int marks = 0;
    for (qsizetype k = i - 1; k >= 0 && isMark(text[k].unicode()); --k)
        ++marks;
    while (i < text.size()) {
        const auto [c, length] = codePointAt(text, i);
        marks = isMark(c) ? marks + 1 : 0;
        if (marks <= kMarksPerBase)
            kept.append(text.mid(i, length));
        i += length;
    }
    return kept;
}

} // namespace

QString capMarks(QStringView text)
{
    // Most texts have no run to cut: found, the copy starts there.
    const qsizetype i = firstToCap(text);
    return i == text.size() ? text.toString() : capMarksFrom(text, i);
}

QString capMarks(const QString &text)
{
    // A text with nothing to cut is the same text, shared rather than copied.
    const qsizetype i = firstToCap(text);
    return i == text.size() ? text : capMarksFrom(text, i);
}

qsizetype cut(QStringView text, qsizetype units)
{
    if (text.size() <= units)
        return text.size();
    // Between two printable ASCII characters there is always a boundary: found a little before
    // the cut, only the rest needs looking at.
    constexpr qsizetype kLookBack = 64;
    const auto plain = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; };
    for (qsizetype at = units - 1; at > 0 && at > units - kLookBack; --at) {
        if (plain(text[at - 1]) && plain(text[at]))
            return at + cut(text.sliced(at), units - at);
    }
    // The boundaries are known up to the last one before `units`.
    const QString head = text.first(units + 1).toString();
    qsizetype end = graphemeEnd(head, units, false);
    if (end > units) {
        end = units;
        if (end > 0 && text[end - 1].isHighSurrogate())
            --end;
    }
    return end;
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

qsizetype graphemes(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (clusters.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace tarnu::TextBudget
