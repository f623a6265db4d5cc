// The wording of notifications: the title and body of one in the user's language, and the pieces
// they are made of. Pure functions of the notification, the copy and the time.
#pragma once

#include <QDateTime>
#include <QString>

#include "TarnuCore/Copy.h"
#include "TarnuCore/JSON/JSON.h"

namespace tarnu::HubWording {

// The texts of one notification.
struct Rendered {
    QString title;
    QString body;

    friend bool operator==(const Rendered &, const Rendered &) = default;
};

// The title and body of a notification in the language of `copy`; due dates are read as calendar
// days seen from `now` (and in its time zone). With `isolate`, the names, topics and excerpts
// inside are set apart from the sentence (for texts shown in the client's own rows).
Rendered render(const JSON &notification, const Copy &copy, const QDateTime &now, bool isolate = false);
// The copy key word of a kind: "due_soon" gives "dueSoon".
QString keyWord(const QString &kind);
// At most `limit` user-perceived characters: a longer text keeps `limit` - 1 and gains "…".
QString excerpt(const QString &text, int limit = 80);

} // namespace tarnu::HubWording
