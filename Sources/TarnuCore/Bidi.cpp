#include "TarnuCore/Bidi.h"

#include <algorithm>

namespace tarnu::Bidi {

Qt::LayoutDirection direction(const QString &text, Qt::LayoutDirection fallback)
{
    // Letters inside an isolate do not count: "⁨Lina⁩ تمت الإشارة" is an Arabic sentence.
    int isolates = 0;
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            ++isolates;
            break;
        case QChar::DirPDI:
            isolates = std::max(0, isolates - 1);
            break;
        case QChar::DirL:
            if (isolates == 0)
                return Qt::LeftToRight;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (isolates == 0)
                return Qt::RightToLeft;
            break;
        default:
            break;
        }
    }
    return fallback;
}

QString isolate(const QString &text)
{
    constexpr QChar kFirstStrongIsolate(0x2068);
    constexpr QChar kPopIsolate(0x2069);
    const auto needsBalancing = [](QChar c) {
        return (c.unicode() >= 0x2066 && c.unicode() <= 0x2069) || c.direction() == QChar::DirB;
    };
    if (std::none_of(text.begin(), text.end(), needsBalancing))
        return kFirstStrongIsolate + text + kPopIsolate;
    // The text's own isolates are balanced inside the quote: a pop without an opening would close
    // the quote early, an isolate left open would run on over the rest of the sentence. A
    // paragraph break ends every isolate, so the quote is closed before it and opened again after.
    QString out;
    out.reserve(text.size() + 8);
    out += kFirstStrongIsolate;
    int open = 0;
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            ++open;
            out += c;
            break;
        case QChar::DirPDI:
            if (open > 0) {
                --open;
                out += c;
            }
            break;
        case QChar::DirB:
            out += QString(open + 1, kPopIsolate);
            open = 0;
            out += c;
            out += kFirstStrongIsolate;
            break;
        default:
            out += c;
            break;
        }
    }
    out += QString(open + 1, kPopIsolate);
    return out;
}

} // namespace tarnu::Bidi
