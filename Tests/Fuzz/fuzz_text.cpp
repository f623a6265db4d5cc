// Feeds arbitrary text to the text budget and to the isolation of people's text in a sentence:
// whatever the text holds, no grapheme of a budgeted name, line or text carries more combining
// marks than the cap, a name holds no override, a cut ends on a grapheme boundary (or inside a
// chain too long to keep whole), and a quoted text's isolates are balanced with its visible text
// kept.
#include <cstddef>
#include <cstdint>

#include <QList>

#include "../Support/Graphemes.h"
#include "TarnuCore/Bidi.h"
#include "TarnuCore/TextBudget.h"

using namespace tarnu;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool isMark(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// The grapheme boundaries of `text`, 0 and its end included.
QList<qsizetype> boundaries(const QString &text)
{
    return test::graphemeBoundaries(text);
}

void checkMarks(const QString &text)
{
    const QList<qsizetype> at = boundaries(text);
    for (qsizetype i = 1; i < at.size(); ++i) {
        int marks = 0;
        for (const char32_t c : QStringView(text).sliced(at[i - 1], at[i] - at[i - 1]).toUcs4())
            marks += isMark(c) ? 1 : 0;
        check(marks <= TextBudget::kMarksPerBase);
    }
}

void checkName(const QString &name, qsizetype graphemes)
{
    checkMarks(name);
    check(boundaries(name).size() - 1 <= graphemes + 1); // and the ellipsis
    for (const QChar c : name)
        check(c.unicode() < 0x202A || c.unicode() > 0x202E);
}

void checkIsolated(const QString &text)
{
    const QString quoted = Bidi::isolate(text);
    check(quoted.startsWith(QChar(0x2068)) && quoted.endsWith(QChar(0x2069)));
    int open = 0;
    QString visible;
    for (const QChar c : quoted) {
        const char16_t u = c.unicode();
        if (u >= 0x2066 && u <= 0x2068) {
            ++open;
        } else if (u == 0x2069) {
            check(--open >= 0);
        } else {
            // A paragraph break ends every isolate: the quote is closed before it.
            if (c.direction() == QChar::DirB)
                check(open == 0);
            else
                check(open > 0);
            visible += c;
        }
    }
    check(open == 0);
    QString expected = text;
    expected.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    check(visible == expected);
}

void checkCut(const QString &text, const QList<qsizetype> &at, qsizetype units)
{
    const qsizetype end = TextBudget::cut(text, units);
    check(end >= 0 && end <= std::max<qsizetype>(units, 0) && end <= text.size());
    check(end == 0 || end == text.size() || !text.at(end - 1).isHighSurrogate()
        || !text.at(end).isLowSurrogate());
    if (at.contains(end))
        return;
    // Inside a cluster only when nothing before it fits and it is a chain longer than any text
    // needs whole.
    check(at.size() >= 2 && at[1] > end && at[1] > 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // The input as UTF-8, and as UTF-16 units (so that lone surrogates come too).
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    for (const QString &text : {utf8, utf16}) {
        checkName(TextBudget::name(text, 40), 40);
        checkName(TextBudget::line(text), TextBudget::kLineGraphemes);
        checkMarks(TextBudget::fit(text, 40));
        checkMarks(TextBudget::capMarks(text));
        checkIsolated(text);
        checkIsolated(TextBudget::line(text));
        const QList<qsizetype> at = boundaries(text);
        for (const qsizetype units :
            {qsizetype(0), qsizetype(1), qsizetype(5), qsizetype(17), qsizetype(100)})
            checkCut(text, at, units);
    }
    return 0;
}
