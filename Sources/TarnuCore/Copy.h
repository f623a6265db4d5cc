// The table of localised texts of one locale, looked up by dotted key ("t.shell.newSpace").
#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

class QJsonValue;

namespace tarnu {

// An immutable table: copies share one parsed document, so screens hold it by value and a
// language change simply builds a new one. Safe to read from any thread.
//
// A key with no text yields the key itself, so a missing text shows up on screen instead of
// leaving a blank.
class Copy {
public:
    // The empty table: no locale, every lookup yields its key.
    Copy();
    // Parses `json`; a document that does not parse or whose top level is not an object gives the
    // empty table. `locale` is kept as given; only "ar" counts as Arabic.
    Copy(QString locale, QByteArray json);
    // For a document already parsed (and possibly grafted together) by the caller.
    Copy(QString locale, QJsonObject root);

    QString locale() const;
    bool isArabic() const;

    // The text at `key`, else `key` exactly as passed.
    QString operator[](QStringView key) const;
    // The list of objects at `key`; empty when the node is missing, not a list, or holds anything
    // other than objects.
    QList<QJsonObject> records(QStringView key) const;
    // The text at `key` (else the key) with its {name} placeholders filled from `vars`.
    QString format(QStringView key, const QHash<QString, QString> &vars) const;
    // Replaces each "{name}" whose name has an entry in `vars` by its value, in one pass: text
    // that came from a value is never scanned again, so a value holding "{count}" stays as it is.
    // Unknown placeholders stay as written; braces have no escape.
    static QString fill(QString tmpl, const QHash<QString, QString> &vars);

    // The plural form at `key` for `n` with "{count}" filled by number(n); the bare ASCII digits
    // of `n` when the node is not a plural node.
    QString count(QStringView key, qint64 n) const;
    // The CLDR cardinal category of the integer `n` ("zero", "one", "two", "few", "many",
    // "other") for Arabic or English; a negative count takes the category of its magnitude.
    static QString pluralCategory(qint64 n, bool arabic);
    // `n` as plain digits in the table's locale: Latin digits in Arabic too, no grouping.
    QString number(qint64 n) const;

    // A short relative time for `ms` (milliseconds since 1970 UTC) seen from `now`, worded with
    // the texts under t.shellTime: just now, minutes, hours, yesterday, days, then the date.
    QString ago(double ms, const QDateTime &now) const;
    // A relative time worded by ICU in full words ("3 hours ago", "in 2 days"); empty without a
    // date, a fixed "just now" text within a minute either way.
    QString ago(const std::optional<QDateTime> &date) const;
    QString ago(const std::optional<QDateTime> &date, const QDateTime &now) const;
    // The calendar day `date` as the month in full and the day: "March 5", "٥ مارس" (Arabic
    // digits here, as the due dates have always shown them).
    QString monthAndDay(const QDate &date) const;
    // The same with the month abbreviated ("Mar 5", "٥ مارس"), and with the weekday in full
    // ("Monday, December 14").
    QString shortMonthAndDay(const QDate &date) const;
    QString weekdayMonthAndDay(const QDate &date) const;

private:
    struct Data;
    QJsonValue node(QStringView key) const;

    std::shared_ptr<const Data> m_data;
};

} // namespace tarnu
