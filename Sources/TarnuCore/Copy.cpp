#include "TarnuCore/Copy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tarnu {

namespace {

// The JavaScript Date range (±100,000,000 days around 1970): the widest timestamp the backend
// can send. Anything beyond is clamped so that conversions to integers stay defined.
constexpr double kMaxMs = 8.64e15;

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Dates and numbers keep Latin digits in Arabic; only the full-word relative times use the
// locale's own digits.
const char *formattingTag(bool arabic)
{
    return arabic ? "ar-u-nu-latn" : "en";
}
const char *relativeTag(bool arabic)
{
    return arabic ? "ar" : "en";
}

icu::Locale icuLocale(const char *tag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    return U_SUCCESS(status) ? locale : icu::Locale::getEnglish();
}

// The user's time zone as ICU sees it, matching Qt's local time. When ICU does not know the
// system's zone name, the fixed offset in force at `at` keeps at least that instant right.
std::unique_ptr<icu::TimeZone> localZone(const QDateTime &at)
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (!id.isEmpty()) {
        std::unique_ptr<icu::TimeZone> zone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData())));
        if (zone && *zone != icu::TimeZone::getUnknown())
            return zone;
    }
    return std::make_unique<icu::SimpleTimeZone>(
        at.toLocalTime().offsetFromUtc() * 1000, icu::UnicodeString(u"local"));
}

QString plainDigits(qint64 n)
{
    return QString::number(n);
}

} // namespace

// The parsed document plus ICU formatters built on first use. The formatters are immutable once
// built (ICU documents them as thread-safe for formatting), so copies share them freely.
struct Copy::Data {
    Data(QString locale, QJsonObject root)
        : locale(std::move(locale))
        , root(std::move(root))
        , arabic(this->locale == u"ar")
    {
    }

    const QString locale;
    const QJsonObject root;
    const bool arabic;

    const icu::number::LocalizedNumberFormatter &numberFormatter() const
    {
        std::call_once(m_numberOnce, [this] {
            m_number = icu::number::NumberFormatter::withLocale(icuLocale(formattingTag(arabic)))
                           .grouping(UNUM_GROUPING_OFF);
        });
        return m_number;
    }

    // The abbreviated month-and-day date, with or without the year; null when ICU cannot make it.
    // Callers format with a clone: a date formatter keeps a mutable calendar inside.
    const icu::DateFormat *dateFormat(bool withYear) const
    {
        std::call_once(m_datesOnce, [this] {
            const icu::Locale locale = icuLocale(formattingTag(arabic));
            UErrorCode status = U_ZERO_ERROR;
            m_dayMonth.reset(icu::DateFormat::createInstanceForSkeleton(u"MMMd", locale, status));
            if (U_FAILURE(status))
                m_dayMonth.reset();
            status = U_ZERO_ERROR;
            m_dayMonthYear.reset(icu::DateFormat::createInstanceForSkeleton(u"yMMMd", locale, status));
            if (U_FAILURE(status))
                m_dayMonthYear.reset();
        });
        return withYear ? m_dayMonthYear.get() : m_dayMonth.get();
    }

    // A calendar day's format in the plain locale (Arabic digits in Arabic): the full month and
    // the day, the abbreviated month and the day, or the weekday with them. Null when ICU cannot
    // make it. Callers format with a clone, as above.
    enum class Day { monthDay, shortMonthDay, weekdayMonthDay };
    const icu::DateFormat *dayFormat(Day which) const
    {
        static constexpr const char16_t *kSkeletons[] = {u"MMMMd", u"MMMd", u"EEEEMMMMd"};
        const auto i = std::size_t(which);
        std::call_once(m_dayOnce[i], [this, i] {
            UErrorCode status = U_ZERO_ERROR;
            m_day[i].reset(icu::DateFormat::createInstanceForSkeleton(
                kSkeletons[i], icu::Locale(arabic ? "ar" : "en"), status));
            if (U_FAILURE(status))
                m_day[i].reset();
        });
        return m_day[i].get();
    }

    const icu::RelativeDateTimeFormatter *relativeFormatter() const
    {
        std::call_once(m_relativeOnce, [this] {
            UErrorCode status = U_ZERO_ERROR;
            auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale(relativeTag(arabic)),
                nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
            if (U_SUCCESS(status))
                m_relative = std::move(formatter);
        });
        return m_relative.get();
    }

private:
    mutable std::once_flag m_numberOnce;
    mutable icu::number::LocalizedNumberFormatter m_number;
    mutable std::once_flag m_datesOnce;
    mutable std::unique_ptr<icu::DateFormat> m_dayMonth;
    mutable std::unique_ptr<icu::DateFormat> m_dayMonthYear;
    mutable std::once_flag m_dayOnce[3];
    mutable std::unique_ptr<icu::DateFormat> m_day[3];
    mutable std::once_flag m_relativeOnce;
    mutable std::unique_ptr<icu::RelativeDateTimeFormatter> m_relative;
};

Copy::Copy()
{
    // Every empty table shares one block, so a default-constructed Copy costs no allocation.
    static const std::shared_ptr<const Data> empty = std::make_shared<const Data>(QString(), QJsonObject());
    m_data = empty;
}

Copy::Copy(QString locale, QByteArray json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A broken file, or one whose top level is not an object, is an empty table: every lookup
    // then shows its key.
    QJsonObject root;
    if (error.error == QJsonParseError::NoError && document.isObject())
        root = document.object();
    m_data = std::make_shared<const Data>(std::move(locale), std::move(root));
}

Copy::Copy(QString locale, QJsonObject root)
    : m_data(std::make_shared<const Data>(std::move(locale), std::move(root)))
{
}

QString Copy::locale() const
{
    return m_data->locale;
}

bool Copy::isArabic() const
{
    return m_data->arabic;
}

// Empty pieces are dropped, so "t..shell.newSpace" and ".t.shell.newSpace." address the same
// node as "t.shell.newSpace", and the empty key addresses the top level.
QJsonValue Copy::node(QStringView key) const
{
    QJsonValue current(m_data->root);
    for (const QStringView piece : key.tokenize(u'.', Qt::SkipEmptyParts)) {
        if (!current.isObject())
            return QJsonValue(QJsonValue::Undefined);
        const QJsonObject object = current.toObject();
        const auto it = object.constFind(piece);
        if (it == object.constEnd())
            return QJsonValue(QJsonValue::Undefined);
        current = it.value();
    }
    return current;
}

QString Copy::operator[](QStringView key) const
{
    const QJsonValue value = node(key);
    return value.isString() ? value.toString() : key.toString();
}

QList<QJsonObject> Copy::records(QStringView key) const
{
    const QJsonValue value = node(key);
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    QList<QJsonObject> result;
    result.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return {};
        result.append(element.toObject());
    }
    return result;
}

QString Copy::format(QStringView key, const QHash<QString, QString> &vars) const
{
    return fill((*this)[key], vars);
}

QString Copy::fill(QString tmpl, const QHash<QString, QString> &vars)
{
    if (vars.isEmpty() || !tmpl.contains(u'{'))
        return tmpl;
    qsizetype longestName = 0;
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        longestName = std::max(longestName, it.key().size());

    const QStringView text(tmpl);
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    qsizetype close = -1;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(u'{', from);
        if (open < 0)
            break;
        result.append(text.mid(from, open - from));
        // Several "{" before one "}" all end at the same "}": find it once.
        if (close <= open)
            close = text.indexOf(u'}', open + 1);
        if (close < 0) {
            from = open;
            break;
        }
        const QStringView name = text.mid(open + 1, close - open - 1);
        const auto value = name.size() <= longestName ? vars.constFind(name.toString()) : vars.cend();
        if (value != vars.cend()) {
            result.append(*value);
            from = close + 1;
        } else {
            // Not a placeholder we know: keep the brace and look for one that starts later, as
            // in "{not {count}".
            result.append(u'{');
            from = open + 1;
        }
    }
    result.append(text.mid(from));
    return result;
}

QString Copy::count(QStringView key, qint64 n) const
{
    const QJsonValue value = node(key);
    if (!value.isObject())
        return plainDigits(n);
    const QJsonObject forms = value.toObject();
    for (const QJsonValue &form : forms) {
        if (!form.isString())
            return plainDigits(n);
    }
    QJsonValue tmpl = forms.value(pluralCategory(n, isArabic()));
    if (tmpl.isUndefined())
        tmpl = forms.value(u"other");
    const QString text = tmpl.isString() ? tmpl.toString() : QStringLiteral("{count}");
    return fill(text, {{QStringLiteral("count"), number(n)}});
}

QString Copy::pluralCategory(qint64 n, bool arabic)
{
    // The magnitude as an unsigned number, so that the most negative count (whose magnitude does
    // not fit in qint64) is 9223372036854775808: "other" in English, "few" in Arabic.
    const quint64 m = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    if (!arabic)
        return m == 1 ? QStringLiteral("one") : QStringLiteral("other");
    if (m == 0)
        return QStringLiteral("zero");
    if (m == 1)
        return QStringLiteral("one");
    if (m == 2)
        return QStringLiteral("two");
    const quint64 hundreds = m % 100;
    if (hundreds >= 3 && hundreds <= 10)
        return QStringLiteral("few");
    if (hundreds >= 11 && hundreds <= 99)
        return QStringLiteral("many");
    return QStringLiteral("other");
}

QString Copy::number(qint64 n) const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted = m_data->numberFormatter().formatInt(n, status);
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status) || text.isEmpty())
        return plainDigits(n);
    return fromIcu(text);
}

namespace {

// "Nov 14" / "14 نوفمبر" within the year, "Nov 14, 2023" otherwise, in the user's time zone.
QString formatDay(const icu::DateFormat *prototype, const QDateTime &local, bool withYear)
{
    if (prototype) {
        std::unique_ptr<icu::DateFormat> formatter(prototype->clone());
        if (formatter) {
            // The offset Qt used for `local`, so that ICU names the same calendar day.
            formatter->adoptTimeZone(
                new icu::SimpleTimeZone(local.offsetFromUtc() * 1000, icu::UnicodeString(u"local")));
            icu::UnicodeString text;
            formatter->format(UDate(local.toMSecsSinceEpoch()), text);
            if (!text.isEmpty())
                return fromIcu(text);
        }
    }
    return QLocale::c().toString(local, withYear ? QStringLiteral("d MMM yyyy") : QStringLiteral("d MMM"));
}

} // namespace

QString Copy::ago(double ms, const QDateTime &now) const
{
    const QString justNow = (*this)[u"t.shellTime.justNow"];
    // Not a number, infinities and a future date all read as "just now".
    if (!std::isfinite(ms) || !now.isValid())
        return justNow;
    const double clamped = std::clamp(ms, -kMaxMs, kMaxMs);
    const double seconds = (double(now.toMSecsSinceEpoch()) - clamped) / 1000.0;
    if (seconds < 60)
        return justNow;
    if (seconds < 3600)
        return count(u"t.shellTime.minutes", qint64(seconds / 60));

    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(clamped)).toLocalTime();
    const QDateTime localNow = now.toLocalTime();
    qint64 days = 0;
    if (date.date().isValid() && localNow.date().isValid())
        days = date.date().daysTo(localNow.date());
    // A zone change that moves the clock back across midnight can make an earlier instant fall on
    // a later day: that is still "today".
    if (days <= 0)
        return count(u"t.shellTime.hours", qint64(seconds / 3600));
    if (days == 1)
        return (*this)[u"t.shellTime.yesterday"];
    if (days > 6) {
        const bool withYear = date.date().year() != localNow.date().year();
        return formatDay(m_data->dateFormat(withYear), date, withYear);
    }
    return count(u"t.shellTime.days", days);
}

QString Copy::ago(const std::optional<QDateTime> &date) const
{
    return ago(date, QDateTime::currentDateTimeUtc());
}

namespace {

// The largest calendar unit in which `date` differs from `now`, with its signed count (negative
// in the past), counted in the user's time zone: 1 h 50 min back is one hour ago, 10 days back
// one week ago.
std::optional<std::pair<double, URelativeDateTimeUnit>> largestUnit(
    const QDateTime &date, const QDateTime &now)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(localZone(now).release(), icu::Locale::getEnglish(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar.setTime(UDate(now.toMSecsSinceEpoch()), status);
    const UDate when = UDate(date.toMSecsSinceEpoch());
    static constexpr std::pair<UCalendarDateFields, URelativeDateTimeUnit> kUnits[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},
        {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
        {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    };
    for (const auto &[field, unit] : kUnits) {
        // Each difference moves the calendar on, so the next field counts what is left.
        const int32_t difference = calendar.fieldDifference(when, field, status);
        if (U_FAILURE(status))
            return std::nullopt;
        if (difference != 0)
            return std::make_pair(double(difference), unit);
    }
    return std::nullopt;
}

} // namespace

QString Copy::ago(const std::optional<QDateTime> &date, const QDateTime &now) const
{
    if (!date || !date->isValid())
        return {};
    const QDateTime reference = now.isValid() ? now : QDateTime::currentDateTimeUtc();
    const double difference = double(date->toMSecsSinceEpoch()) - double(reference.toMSecsSinceEpoch());
    if (std::abs(difference) < 60'000)
        return isArabic() ? QStringLiteral("الآن") : QStringLiteral("Just now");

    if (const icu::RelativeDateTimeFormatter *formatter = m_data->relativeFormatter()) {
        if (const auto unit = largestUnit(*date, reference)) {
            UErrorCode status = U_ZERO_ERROR;
            icu::UnicodeString text;
            formatter->formatNumeric(unit->first, unit->second, text, status);
            if (U_SUCCESS(status) && !text.isEmpty())
                return fromIcu(text);
        }
    }
    // ICU could not word it: the date itself still tells the user when.
    return QLocale(isArabic() ? QLocale::Arabic : QLocale::English)
        .toString(date->toLocalTime(), QLocale::ShortFormat);
}

namespace {

// The calendar day `date` in `prototype`'s pattern, else in `fallback`'s through QLocale.
QString formatCalendarDay(
    const icu::DateFormat *prototype, const QDate &date, bool arabic, const QString &fallback)
{
    if (prototype && date.isValid()) {
        std::unique_ptr<icu::DateFormat> formatter(prototype->clone());
        if (formatter) {
            // The day is already the user's calendar day; format it at noon UTC so no zone moves it.
            formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
            const QDateTime noon(date, QTime(12, 0), Qt::UTC);
            icu::UnicodeString text;
            formatter->format(UDate(noon.toMSecsSinceEpoch()), text);
            return fromIcu(text);
        }
    }
    return QLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en")).toString(date, fallback);
}

} // namespace

QString Copy::monthAndDay(const QDate &date) const
{
    return formatCalendarDay(
        m_data->dayFormat(Data::Day::monthDay), date, isArabic(), QStringLiteral("MMMM d"));
}

QString Copy::shortMonthAndDay(const QDate &date) const
{
    return formatCalendarDay(
        m_data->dayFormat(Data::Day::shortMonthDay), date, isArabic(), QStringLiteral("MMM d"));
}

QString Copy::weekdayMonthAndDay(const QDate &date) const
{
    return formatCalendarDay(
        m_data->dayFormat(Data::Day::weekdayMonthDay), date, isArabic(), QStringLiteral("dddd, MMMM d"));
}

} // namespace tarnu
