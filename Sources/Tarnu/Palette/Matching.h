// How the command palette reads a query: trimmed of spaces and tabs, compared as a plain
// substring after lower-casing, with canonically equivalent spellings equal and nothing folded
// (an accent or an Arabic vowel mark in the candidate must be typed to match).
#pragma once

#include <QString>

namespace tarnu::palette {

// The query without white space at either end.
QString trimmed(const QString &query);

// The matching form of a text: Unicode lower case, then composed (NFC), so a letter typed with a
// combining mark and its precomposed form compare equal.
QString folded(const QString &text);

// Whether `candidate` holds `foldedQuery` (already folded) anywhere. An empty query matches.
bool matches(const QString &candidate, const QString &foldedQuery);

// User-perceived characters in `text`.
int characterCount(const QString &text);

} // namespace tarnu::palette
