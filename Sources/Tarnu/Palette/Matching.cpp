#include "Tarnu/Palette/Matching.h"

#include "TarnuCore/TextBudget.h"

namespace tarnu::palette {

QString trimmed(const QString &query)
{
    // QString::trimmed also drops line breaks and other spaces, which a one-line field cannot
    // hold anyway; what matters is that spaces and tabs go.
    return query.trimmed();
}

QString folded(const QString &text)
{
    // Lower-casing can decompose (İ becomes i + combining dot), so compose afterwards.
    return text.toLower().normalized(QString::NormalizationForm_C);
}

bool matches(const QString &candidate, const QString &foldedQuery)
{
    if (foldedQuery.isEmpty())
        return true;
    return folded(candidate).contains(foldedQuery);
}

int characterCount(const QString &text)
{
    return int(TextBudget::graphemes(text));
}

} // namespace tarnu::palette
