#include "Tarnu/Live/HubWording.h"

#include <QTimeZone>

#include "TarnuCore/Bidi.h"
#include "TarnuCore/Records/Member.h"
#include "TarnuCore/TextBudget.h"

namespace tarnu::HubWording {

namespace {

// The instant `ms` seen in the time zone of `reference`.
QDateTime inZoneOf(qint64 ms, const QDateTime &reference)
{
    switch (reference.timeSpec()) {
    case Qt::LocalTime:
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    case Qt::UTC:
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    case Qt::OffsetFromUTC:
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, reference.offsetFromUtc());
    case Qt::TimeZone:
        return QDateTime::fromMSecsSinceEpoch(ms, reference.timeZone());
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QString dueText(const JSON &params, const Copy &copy, const QDateTime &now)
{
    const QString today = copy[u"t.notifyCopy.dueToday"];
    // Beyond what a calendar can name (±100 million days) a due date means nothing: say today.
    const std::optional<qint64> dueAt = Records::msMember(params, "dueAt");
    if (!dueAt)
        return today;
    const QDate day = inZoneOf(*dueAt, now).date();
    const QDate nowDay = now.date();
    if (!day.isValid() || day == nowDay)
        return today;
    if (day == nowDay.addDays(1))
        return copy[u"t.notifyCopy.dueTomorrow"];
    return copy.monthAndDay(day);
}

} // namespace

QString keyWord(const QString &kind)
{
    const QList<QStringView> pieces = QStringView(kind).split(u'_', Qt::SkipEmptyParts);
    QString word;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QStringView piece = pieces[i];
        if (i == 0) {
            word += piece;
            continue;
        }
        const qsizetype first
            = piece.size() > 1 && piece[0].isHighSurrogate() && piece[1].isLowSurrogate() ? 2 : 1;
        word += piece.left(first).toString().toUpper();
        word += piece.mid(first).toString().toLower();
    }
    return word;
}

QString excerpt(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text; // never more clusters than code units
    // More than `limit` clusters: the first limit - 1 and an ellipsis.
    if (TextBudget::graphemesEnd(text, limit) == text.size())
        return text;
    return text.left(TextBudget::graphemesEnd(text, limit - 1)) + QChar(0x2026);
}

Rendered render(const JSON &notification, const Copy &copy, const QDateTime &now, bool isolate)
{
    const QString kind = Records::text(notification, "kind").value_or(QString());
    if (kind.isEmpty()) {
        if (notification.isObject() && notification.size() > 0)
            return {Records::text(notification, "title").value_or(QString()),
                Records::text(notification, "body").value_or(QString())};
        return {};
    }

    const JSON params = Records::member(notification, "params", JSON::Kind::Object);
    // What people wrote is set apart from the sentence around it when the sentence is shown in
    // the client (a name in the other script must not reorder it); the copy's own words are not.
    const auto user = [isolate](const QString &text) { return isolate ? Bidi::isolate(text) : text; };
    const auto orCopy = [&copy, &user](std::optional<QString> value, QStringView key) {
        return value ? user(*value) : copy[key];
    };
    std::optional<QString> excerptText = Records::trimmedText(params, "excerpt");
    if (!excerptText || excerptText->isEmpty())
        excerptText = Records::trimmedText(params, "ideaTitle");

    const QHash<QString, QString> vars {
        {QStringLiteral("excerpt"),
            excerptText ? user(excerpt(*excerptText)) : excerpt(copy[u"t.notifyCopy.anIdea"])},
        {QStringLiteral("due"), dueText(params, copy, now)},
        {QStringLiteral("actor"), orCopy(Records::trimmedText(params, "actorName"), u"t.notifyCopy.someone")},
        {QStringLiteral("space"), orCopy(Records::trimmedText(params, "spaceTopic"), u"t.notifyCopy.aSpace")},
    };
    const QString base = QStringLiteral("t.notifyCopy.") + keyWord(kind);
    return {Copy::fill(copy[QString(base + QStringLiteral(".title"))], vars),
        Copy::fill(copy[QString(base + QStringLiteral(".body"))], vars)};
}

} // namespace tarnu::HubWording
