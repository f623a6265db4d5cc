// What any text people wrote may cost to lay out. Text is cut before it reaches the text layout
// to what could ever be seen where it is shown, counted in grapheme clusters so that no letter,
// accent or emoji is split; combining marks are capped per base letter, whatever invisible
// characters sit between them (a letter with thousands of stacked accents shapes as slowly as
// thousands of letters); explicit direction
// overrides and embeddings are dropped from names and titles, so that no name can read as
// another (isolates and direction marks stay).
//
// Each cut costs in proportion to what is kept (reading at most 64 times that of what it drops),
// never to the length of the text given.
#pragma once

#include <QString>
#include <QStringView>

#include <atomic>

namespace tarnu::TextBudget {

// Graphemes one line can show at any window size: an elided row needs no more.
inline constexpr qsizetype kLineGraphemes = 500;
// Graphemes a free-flowing text (a comment, an answer, a title) shows before it is cut with "…":
// several times the longest the client itself writes (a comment of 300).
inline constexpr qsizetype kFreeGraphemes = 1000;
// Combining marks kept after one base letter.
inline constexpr int kMarksPerBase = 8;

enum class Overrides { Keep, Drop };

// `text` with at most `graphemes` grapheme clusters, marks capped per base, and the overrides
// U+202A–U+202E dropped when asked; an ellipsis ends it when it was cut short.
QString fit(QStringView text, qsizetype graphemes, Overrides overrides = Overrides::Keep);
// A name or title that people wrote: fit() with the overrides dropped.
inline QString name(QStringView text, qsizetype graphemes = kFreeGraphemes)
{
    return fit(text, graphemes, Overrides::Drop);
}
// A line's worth: for texts shown on one line, elided.
inline QString line(QStringView text)
{
    return fit(text, kLineGraphemes, Overrides::Drop);
}

// `text` with the combining marks after each base letter cut to kMarksPerBase; joiners, variation
// selectors and other invisible characters between them do not start a new letter.
QString capMarks(QStringView text);
QString capMarks(const QString &text);

// The characters of `text` as people see them: its grapheme clusters.
qsizetype graphemes(QStringView text);
// Where the first `count` grapheme clusters of `text` end (its end when it holds no more).
qsizetype graphemesEnd(QStringView text, qsizetype count);

// The length of the longest prefix of `text` that holds at most `units` UTF-16 units and ends at
// a grapheme boundary: 0 when the first cluster is longer than `units`, unless that cluster is a
// chain longer than any a text needs (some 64 units), which is cut at a code point boundary.
qsizetype cut(QStringView text, qsizetype units);

// A meter of what reaches the text layout, for tests: the longest single text, the total handed
// to the layout since the last reset, and the most handed to it in one pass (a layout that works
// in passes starts each with newPass()). The layouts of people's text note what they lay out.
struct Meter {
    std::atomic<qsizetype> longest {0};
    std::atomic<qsizetype> total {0};
    std::atomic<qsizetype> pass {0};
    std::atomic<qsizetype> heaviestPass {0};
    void note(qsizetype units);
    void newPass();
    void reset();
};
Meter &meter();

} // namespace tarnu::TextBudget
