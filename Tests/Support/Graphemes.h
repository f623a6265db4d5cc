#pragma once
// The grapheme boundaries of a whole text by Unicode's rules, read independently of the client's
// text budget, which reads only the head of a text up to where it cuts.

#include <QList>
#include <QStringView>

#include <unicode/ubrk.h>

namespace tarnu::test {

// 0 and the text's end included.
inline QList<qsizetype> graphemeBoundaries(QStringView text)
{
    QList<qsizetype> at {0};
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *breaks = ubrk_open(UBRK_CHARACTER, "", text.utf16(), int32_t(text.size()), &status);
    if (U_SUCCESS(status)) {
        ubrk_first(breaks);
        for (int32_t next = ubrk_next(breaks); next != UBRK_DONE; next = ubrk_next(breaks))
            at << qsizetype(next);
    }
    ubrk_close(breaks);
    return at;
}

inline qsizetype graphemeCount(QStringView text)
{
    return graphemeBoundaries(text).size() - 1;
}

} // namespace tarnu::test
