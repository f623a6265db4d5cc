#include "TarnuCore/Presence.h"
#include "TarnuCore/Tokens.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <array>

namespace tarnu::Presence {

namespace {

// The base64 text of {"type":"default" that the authentication service embeds in the addresses of
// the avatars it generates.
constexpr QStringView kPlaceholderMarker = u"eyJ0eXBlIjoiZGVmYXVsdCI";

QStringView firstGrapheme(QStringView word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word.data(), word.size());
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? word.first(end) : word;
}

bool hasArabicLetter(QStringView text)
{
    for (const uint scalar : text.toUcs4()) {
        if (scalar >= 0x0600 && scalar <= 0x06FF)
            return true;
    }
    return false;
}

QList<QStringView> words(QStringView name)
{
    QList<QStringView> result;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        // Unicode white space lies entirely in the Basic Multilingual Plane, so testing single
        // UTF-16 units never splits a surrogate pair.
        const bool space = i == name.size() || name[i].isSpace();
        if (space && start >= 0) {
            result.append(name.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return result;
}

} // namespace

quint32 color(QStringView name)
{
    // Unsigned arithmetic wraps exactly like the signed 32-bit hash the other clients compute.
    quint32 hash = 0;
    for (const QChar unit : name)
        hash = hash * 31u + unit.unicode();
    const bool negative = hash & 0x80000000u;
    // The magnitude of the signed value; 0x80000000 stays itself (2,147,483,648).
    const quint32 magnitude = negative ? 0u - hash : hash;
    return Tokens::presence[magnitude % Tokens::presence.size()];
}

QString initials(QStringView name)
{
    const QList<QStringView> parts = words(name);
    if (parts.isEmpty())
        return {};
    const QStringView first = firstGrapheme(parts.first());
    QString result = first.toString().toUpper();
    if (parts.size() >= 2 && !hasArabicLetter(first))
        result += firstGrapheme(parts.last()).toString().toUpper();
    return result;
}

bool isPlaceholder(const std::optional<QString> &url)
{
    return url && url->contains(kPlaceholderMarker);
}

} // namespace tarnu::Presence
