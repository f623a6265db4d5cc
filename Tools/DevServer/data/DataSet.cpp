/*
 * Holds the server's data as named tables of JSON documents, built from a fixture file. load reads
 * and keeps the fixture, and apply, used by both load and reset, does the building. It resolves
 * relative $now times against the data set's present, checks every row, adds generated ideas and
 * swaps the result in whole. now is either the wall clock or a held moment that moves on with an
 * elapsed timer, and the times apply and insert write come from it. Reads and writes go through
 * find, rows, table, insert and remove, and commit hands out strictly increasing nanosecond
 * stamps.
 */
#include "data/DataSet.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace tarnu::devserver {

namespace {

// Millisecond clock scaled to nanoseconds, so calls within the same millisecond return the same
// value.
quint64 nowNs()
{
    return quint64(QDateTime::currentMSecsSinceEpoch()) * 1000000ull;
}

// Parses an offset such as "-2h" into milliseconds: -2 times 3600000 gives -7200000. No unit means
// milliseconds, blank text means 0, and anything else, such as "2.5h" or "1w", gives no value.
std::optional<qint64> relativeMs(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?\\d+)\\s*(ms|s|m|h|d)?\\s*$"));
    if (text.trimmed().isEmpty())
        return 0;
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 amount = match.captured(1).toLongLong();
    const QString unit = match.captured(2);
    qint64 factor = 1;
    if (unit == QLatin1String("s"))
        factor = 1000;
    else if (unit == QLatin1String("m"))
        factor = 60 * 1000;
    else if (unit == QLatin1String("h"))
        factor = 3600 * 1000;
    else if (unit == QLatin1String("d"))
        factor = 24 * 3600 * 1000;
    return amount * factor;
}

// Replaces every {"$now": offset} by the absolute time in milliseconds.
QJsonValue resolveTimes(const QJsonValue &value, qint64 now, QString *error)
{
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &element : value.toArray())
            out.append(resolveTimes(element, now, error));
        return out;
    }
    if (!value.isObject())
        return value;
    const QJsonObject object = value.toObject();
    // Only an object whose single member is $now is replaced; {"$now": 5, "x": 1} is walked as an
    // ordinary object.
    if (object.size() == 1 && object.contains(QStringLiteral("$now"))) {
        const QJsonValue offset = object.value(QStringLiteral("$now"));
        std::optional<qint64> ms;
        // A number is taken directly as milliseconds: {"$now": -60000} resolves to one minute
        // before now.
        if (offset.isDouble())
            ms = qint64(offset.toDouble());
        else if (offset.isString())
            ms = relativeMs(offset.toString());
        // The error is recorded and a null left in its place, but the walk goes on, so the caller
        // has to check the error string.
        if (!ms) {
            *error = QStringLiteral("bad $now offset: %1").arg(offset.toString());
            return QJsonValue::Null;
        }
        return double(now + *ms);
    }
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), resolveTimes(it.value(), now, error));
    return out;
}

// Large spaces are described, not written out: {"spaceId", "count", "idPrefix", "titles": [...],
// "statuses": [...], "authors": [{"authorId", "authorName"}]}. Idea i (from 0) takes the titles,
// statuses and authors in turn, its number after the title, and the order i + 1.
bool generateIdeas(const QJsonValue &specs, qint64 now, DataSet::Tables &tables, QString *error)
{
    if (specs.isUndefined())
        return true;
    if (!specs.isArray()) {
        *error = QStringLiteral("generatedIdeas is not an array");
        return false;
    }
    DataSet::Table &ideas = tables[QStringLiteral("ideas")];
    for (const QJsonValue &value : specs.toArray()) {
        const QJsonObject spec = value.toObject();
        const QString spaceId = spec.value(QStringLiteral("spaceId")).toString();
        const QString prefix = spec.value(QStringLiteral("idPrefix")).toString();
        const int count = spec.value(QStringLiteral("count")).toInt();
        const QJsonArray titles = spec.value(QStringLiteral("titles")).toArray();
        const QJsonArray statuses = spec.value(QStringLiteral("statuses")).toArray();
        const QJsonArray authors = spec.value(QStringLiteral("authors")).toArray();
        if (spaceId.isEmpty() || prefix.isEmpty() || count < 1 || titles.isEmpty() || statuses.isEmpty()
            || authors.isEmpty()) {
            *error = QStringLiteral("a generatedIdeas entry needs spaceId, idPrefix, count, titles, statuses "
                                    "and authors");
            return false;
        }
        // Ids are zero-padded to the number of digits in count: count 120 gives width 3 and ids
        // prefix001 to prefix120.
        const int width = int(QString::number(count).size());
        for (int i = 0; i < count; ++i) {
            // Authors, titles and statuses cycle independently. With three titles, idea i = 4 gets
            // titles[1] and a title ending in 5.
            const QJsonObject author = authors.at(i % authors.size()).toObject();
            // Creation times step one minute apart and end one minute before now. With count 120,
            // idea 0 is 120 minutes old and the last idea is 1 minute old.
            const double created = double(now - qint64(count - i) * 60 * 1000);
            ideas.append(
                QJsonObject {{QStringLiteral("_id"),
                                 prefix + QStringLiteral("%1").arg(i + 1, width, 10, QLatin1Char('0'))},
                    {QStringLiteral("spaceId"), spaceId},
                    {QStringLiteral("title"),
                        QStringLiteral("%1 %2").arg(titles.at(i % titles.size()).toString()).arg(i + 1)},
                    {QStringLiteral("status"), statuses.at(i % statuses.size()).toString()},
                    {QStringLiteral("order"), double(i + 1)},
                    {QStringLiteral("authorId"), author.value(QStringLiteral("authorId"))},
                    {QStringLiteral("authorName"), author.value(QStringLiteral("authorName"))},
                    {QStringLiteral("authorImageUrl"), QString()}, {QStringLiteral("createdAt"), created},
                    {QStringLiteral("_creationTime"), created}});
        }
    }
    return true;
}

} // namespace

bool DataSet::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    // The fixture is stored before apply runs, so reset works from it even when this apply fails.
    m_fixture = document.object();
    return apply(m_fixture, error);
}

void DataSet::reset()
{
    QString error;
    apply(m_fixture, &error);
}

void DataSet::holdNow(std::optional<qint64> ms)
{
    m_heldNow = ms;
    m_sinceHeld.start();
}

qint64 DataSet::now() const
{
    // Held at 1000 with 250 ms elapsed since then, now returns 1250.
    return m_heldNow ? *m_heldNow + m_sinceHeld.elapsed() : QDateTime::currentMSecsSinceEpoch();
}

bool DataSet::apply(const QJsonObject &fixture, QString *error)
{
    // A held present restarts at the held moment with the data set it dates.
    if (m_heldNow)
        m_sinceHeld.start();
    const qint64 now = this->now();
    QString problem;
    // Every relative time in one apply is resolved against the same now, so rows written with the
    // same offset get identical values.
    const QJsonObject resolved = resolveTimes(fixture, now, &problem).toObject();
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // Tables are built in a local map and swapped in only at the end, so a failure at any step
    // leaves the current tables as they were.
    Tables tables;
    const QJsonObject source = resolved.value(QStringLiteral("tables")).toObject();
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (!it.value().isArray()) {
            *error = QStringLiteral("table %1 is not an array").arg(it.key());
            return false;
        }
        Table &table = tables[it.key()];
        for (const QJsonValue &row : it.value().toArray()) {
            if (!row.isObject() || !row.toObject().value(QStringLiteral("_id")).isString()) {
                *error = QStringLiteral("table %1 holds a row without a text _id").arg(it.key());
                return false;
            }
            QJsonObject document = row.toObject();
            // Rows without _creationTime take createdAt when it is a number, and otherwise the
            // load time.
            if (!document.contains(QStringLiteral("_creationTime"))) {
                const QJsonValue created = document.value(QStringLiteral("createdAt"));
                document.insert(
                    QStringLiteral("_creationTime"), created.isDouble() ? created.toDouble() : double(now));
            }
            table.append(document);
        }
    }
    // Generated ideas are appended after any ideas written out in the fixture's tables.
    if (!generateIdeas(resolved.value(QStringLiteral("generatedIdeas")), now, tables, error))
        return false;
    m_tables = std::move(tables);
    m_demoSubject = resolved.value(QStringLiteral("demoUser")).toString();
    // Loading counts as a write, so latestTs moves forward on every successful load and reset.
    commit();
    return true;
}

const DataSet::Table &DataSet::rows(const QString &name) const
{
    // A missing table yields a shared empty list; unlike table(), this does not create an entry.
    static const Table empty;
    const auto it = m_tables.find(name);
    return it == m_tables.end() ? empty : it->second;
}

QJsonObject *DataSet::find(const QString &table, const QString &id)
{
    // Linear scan returning the first row with this _id. The pointer points into the table's list,
    // so an insert or remove on that table can invalidate it.
    auto it = m_tables.find(table);
    if (it == m_tables.end())
        return nullptr;
    for (QJsonObject &row : it->second) {
        if (row.value(QStringLiteral("_id")).toString() == id)
            return &row;
    }
    return nullptr;
}

const QJsonObject *DataSet::find(const QString &table, const QString &id) const
{
    const auto it = m_tables.find(table);
    if (it == m_tables.end())
        return nullptr;
    for (const QJsonObject &row : it->second) {
        if (row.value(QStringLiteral("_id")).toString() == id)
            return &row;
    }
    return nullptr;
}

QString DataSet::insert(const QString &table, QJsonObject document)
{
    QString id = document.value(QStringLiteral("_id")).toString();
    if (id.isEmpty()) {
        // A generated id starts with the first two characters of the table name: a row in "ideas"
        // gets "id" followed by 24 random characters.
        id = newId(table.left(2));
        document.insert(QStringLiteral("_id"), id);
    }
    // A supplied _creationTime is kept; otherwise the data set's now is used, which follows any
    // held moment.
    if (!document.contains(QStringLiteral("_creationTime")))
        document.insert(QStringLiteral("_creationTime"), double(now()));
    m_tables[table].append(document);
    return id;
}

bool DataSet::remove(const QString &table, const QString &id)
{
    auto it = m_tables.find(table);
    if (it == m_tables.end())
        return false;
    // Only the first row with the matching id is removed.
    for (qsizetype i = 0; i < it->second.size(); ++i) {
        if (it->second.at(i).value(QStringLiteral("_id")).toString() == id) {
            it->second.removeAt(i);
            return true;
        }
    }
    return false;
}

quint64 DataSet::commit()
{
    // Strictly increasing even when the clock has not moved or has gone back. With latest 5000000
    // and the clock at 5000000, the stamp becomes 5000001.
    m_latestTs = std::max(nowNs(), m_latestTs + 1);
    return m_latestTs;
}

QString DataSet::newId(const QString &prefix)
{
    // 32 characters, so bounded(32) picks each of them with equal chance.
    static const char kAlphabet[] = "0123456789abcdefghjkmnpqrstvwxyz";
    QString id = prefix;
    for (int i = 0; i < 24; ++i)
        id += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(32)]);
    return id;
}

} // namespace tarnu::devserver
