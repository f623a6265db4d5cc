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
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace tarnu::Bidi
