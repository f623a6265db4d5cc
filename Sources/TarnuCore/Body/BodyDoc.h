// An idea's rich-text body as the backend stores it: JSON text whose root "content" array holds
// the block nodes. Read-only on this client; the detail draws it with BodyView.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

#include "TarnuCore/JSON/JSON.h"

namespace tarnu {

struct BodyDoc {
    // The top-level block nodes in reading order, without "ideaTitle" nodes (the detail shows the
    // title from the idea record). Elements that are not objects are kept: they draw as empty
    // paragraphs, which take no room.
    QList<JSON> nodes;

    // Nullopt when the text is not JSON (empty text included); otherwise a document, with no
    // nodes when the root is not an object or has no "content" array.
    static std::optional<BodyDoc> parse(QByteArrayView utf8);
    static std::optional<BodyDoc> parse(const QByteArray &utf8) { return parse(QByteArrayView(utf8)); }
    static std::optional<BodyDoc> parse(const QString &text);
};

} // namespace tarnu
