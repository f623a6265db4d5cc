// Keeps the four copy files honest: every key the code looks up has a text in English and Arabic,
// both languages fill the same placeholders, plural forms and space templates are complete, and the
// Arabic texts leave digits to the code. Reads the files as the app grafts them (the desktop file
// under "mac"), with plain QJsonDocument so that it stands apart from the Copy class it feeds.
#include "Support/Paths.h"
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QStringList kCategories = {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"),
    QStringLiteral("few"), QStringLiteral("many"), QStringLiteral("other")};

// Keys that the code composes from a prefix and a value at run time, so no literal in the sources
// spells them out: every value the app can produce needs its text.
struct BuiltFamily {
    const char *prefix;
    QStringList suffixes;
};
const QList<BuiltFamily> kBuiltKeys = {
    {"ws.ideaStatus.", {"open", "exploring", "decided", "parked"}},
    {"mac.kind.", {"thought", "question", "support", "concern"}},
    {"t.settingsPage.", {"themeSystem", "themeLight", "themeDark"}},
    {"t.shellTime.", {"justNow", "yesterday", "minutes", "hours", "days"}},
    // Notification kinds that need the user, as the hub turns "due_soon" into "dueSoon".
    {"t.notifyCopy.",
        {"mention.title", "mention.body", "reply.title", "reply.body", "assigned.title", "assigned.body",
            "dueSoon.title", "dueSoon.body", "accessRequest.title", "accessRequest.body"}},
};

QString copyPath(const QString &name)
{
    return (tarnu::testing::sourceDir() + QStringLiteral("/resources/copy/")) + name
        + QStringLiteral(".json");
}

QJsonObject readObject(const QString &name, QString *error = nullptr)
{
    QFile file(copyPath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + file.fileName();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return {};
    }
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("the top level is not an object");
        return {};
    }
    return doc.object();
}

// The table of one language as the app builds it.
QJsonObject table(const QString &lang)
{
    QJsonObject base = readObject(lang);
    base.insert(QStringLiteral("mac"), readObject(QStringLiteral("mac-") + lang));
    return base;
}

bool isPluralNode(const QJsonValue &v)
{
    if (!v.isObject() || v.toObject().isEmpty())
        return false;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!kCategories.contains(it.key()) || !it.value().isString())
            return false;
    }
    return true;
}

// Every addressable node below `o` by dotted key: texts, plural nodes, record lists, and anything
// else that sits where a text should (so that the checks can name it).
void flatten(const QJsonObject &o, const QString &prefix, QMap<QString, QJsonValue> &out)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = prefix + it.key();
        if (it.value().isObject() && !isPluralNode(it.value()))
            flatten(it.value().toObject(), key + QLatin1Char('.'), out);
        else
            out.insert(key, it.value());
    }
}

QMap<QString, QJsonValue> flatten(const QJsonObject &o)
{
    QMap<QString, QJsonValue> out;
    flatten(o, QString(), out);
    return out;
}

// The node a dotted key addresses, as the Copy table looks it up (empty pieces are skipped).
QJsonValue lookup(const QJsonObject &root, const QString &key)
{
    QJsonValue current = root;
    for (const QString &piece : key.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (!current.isObject() || !current.toObject().contains(piece))
            return QJsonValue::Undefined;
        current = current.toObject().value(piece);
    }
    return current;
}

bool hasText(const QJsonObject &root, const QString &key)
{
    const QJsonValue v = lookup(root, key);
    return v.isString() || isPluralNode(v);
}

QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(\{([A-Za-z_][A-Za-z0-9_]*)\})"));
    QSet<QString> names;
    for (auto it = re.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Copy-key string literals in C++ source: a whole literal that starts with one of the key prefixes
// and continues as a dotted path of identifier characters. A literal that ends in "." is a prefix the
// code completes at run time, and does not match.
QStringList keyLiterals(const QString &source)
{
    static const QRegularExpression re(
        QStringLiteral(R"re("((?:mac|t|ui|blocks|ws)(?:\.[A-Za-z0-9_]+)+)")re"));
    QStringList keys;
    for (auto it = re.globalMatch(source); it.hasNext();)
        keys.append(it.next().captured(1));
    return keys;
}

// Every string value in a JSON value, with where it sits.
void strings(const QJsonValue &v, const QString &where, QList<QPair<QString, QString>> &out)
{
    if (v.isString()) {
        out.append({where, v.toString()});
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            strings(a.at(i), where + QStringLiteral("[%1]").arg(i), out);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            strings(it.value(), where.isEmpty() ? it.key() : where + QLatin1Char('.') + it.key(), out);
    }
}

QList<QPair<QString, QString>> strings(const QJsonObject &root)
{
    QList<QPair<QString, QString>> out;
    strings(root, QString(), out);
    return out;
}

const QStringList kFiles
    = {QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("mac-en"), QStringLiteral("mac-ar")};

} // namespace

class CopyKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filesParseAsObjects_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString &f : kFiles)
            QTest::newRow(qPrintable(f)) << f;
    }
    void filesParseAsObjects()
    {
        QFETCH(QString, file);
        QString error;
        const QJsonObject o = readObject(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(file + QStringLiteral(".json: ") + error));
        QVERIFY2(!o.isEmpty(), qPrintable(file + QStringLiteral(".json is empty")));
        // The app replaces a general file's "mac" member with the desktop file, so texts put there
        // would never show.
        if (!file.startsWith(QLatin1String("mac-")))
            QVERIFY2(!o.contains(QStringLiteral("mac")),
                qPrintable(file + QStringLiteral(".json has a \"mac\" member")));
    }

    void languagesHaveTheSameKeys_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("general") << QStringLiteral("en") << QStringLiteral("ar");
        QTest::newRow("desktop") << QStringLiteral("mac-en") << QStringLiteral("mac-ar");
    }
    void languagesHaveTheSameKeys()
    {
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        const auto en = flatten(readObject(english));
        const auto ar = flatten(readObject(arabic));
        QStringList problems;
        for (auto it = en.begin(); it != en.end(); ++it) {
            if (!ar.contains(it.key()))
                problems << QStringLiteral("only in %1: %2").arg(english, it.key());
            else if (isPluralNode(it.value()) != isPluralNode(ar.value(it.key())))
                problems << QStringLiteral("plural in one language only: %1").arg(it.key());
        }
        for (auto it = ar.begin(); it != ar.end(); ++it) {
            if (!en.contains(it.key()))
                problems << QStringLiteral("only in %1: %2").arg(arabic, it.key());
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A key with no text shows the key itself; a blank text shows nothing at all.
    void textsAreNonEmptyStrings_data() { filesParseAsObjects_data(); }
    void textsAreNonEmptyStrings()
    {
        QFETCH(QString, file);
        const auto nodes = flatten(readObject(file));
        QStringList problems;
        for (auto it = nodes.begin(); it != nodes.end(); ++it) {
            if (it.key() == QLatin1String("templates"))
                continue;
            if (isPluralNode(it.value())) {
                const QJsonObject forms = it.value().toObject();
                for (auto f = forms.begin(); f != forms.end(); ++f) {
                    if (f.value().toString().trimmed().isEmpty())
                        problems << QStringLiteral("%1.%2 is blank").arg(it.key(), f.key());
                }
            } else if (!it.value().isString()) {
                problems << QStringLiteral("%1 is not a text").arg(it.key());
            } else if (it.value().toString().trimmed().isEmpty()) {
                problems << QStringLiteral("%1 is blank").arg(it.key());
            }
        }
        QVERIFY2(problems.isEmpty(),
            qPrintable(file + QStringLiteral(".json:\n") + problems.join(QLatin1Char('\n'))));
    }

    void keyScannerFindsWholeKeyLiterals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("plain and wrapped")
            << QStringLiteral(
                   R"(copy["mac.failed"]; QStringLiteral("t.shell.newSpace"); u"ws.ideaStatus.open"_s)")
            << QStringList {"mac.failed", "t.shell.newSpace", "ws.ideaStatus.open"};
        QTest::newRow("prefixes for built keys are skipped")
            << QStringLiteral(R"("t.notifyCopy." + word + ".title"; "ws.ideaStatus." + status)")
            << QStringList {};
        QTest::newRow("other prefixes and bare words are not keys")
            << QStringLiteral(R"("tarnu.locale"; "hub:overview"; "mac"; "t"; "blocksy.x"; "x.mac.failed")")
            << QStringList {};
        QTest::newRow("a key beside other literals")
            << QStringLiteral(R"(show("blocks.card.deleted", "t.undoToast.action"))")
            << QStringList {"blocks.card.deleted", "t.undoToast.action"};
    }
    void keyScannerFindsWholeKeyLiterals()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, keys);
        QCOMPARE(keyLiterals(source), keys);
    }

    // Any literal that looks like a copy key counts, comments included: a key named in a comment
    // is one the code is about to use. A literal that merely resembles a key (a host name starting
    // "ws.", say) would need writing in another form.
    void sourceKeysHaveTextsInBothLanguages()
    {
        const QJsonObject en = table(QStringLiteral("en"));
        const QJsonObject ar = table(QStringLiteral("ar"));
        QMap<QString, QStringList> missing; // key → files that use it
        int files = 0;
        QDirIterator it((tarnu::testing::sourceDir() + QStringLiteral("/Sources")),
            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            ++files;
            const QString relative = file.fileName().mid(tarnu::testing::sourceDir().size() + 1);
            for (const QString &key : keyLiterals(QString::fromUtf8(file.readAll()))) {
                if (!hasText(en, key) || !hasText(ar, key))
                    missing[key] << relative;
            }
        }
        QVERIFY2(files > 0, "no sources found to scan");
        QStringList problems;
        for (auto m = missing.begin(); m != missing.end(); ++m) {
            m.value().removeDuplicates();
            problems << QStringLiteral("%1 (en %2, ar %3) used in %4")
                            .arg(m.key(),
                                hasText(en, m.key()) ? QStringLiteral("ok") : QStringLiteral("missing"),
                                hasText(ar, m.key()) ? QStringLiteral("ok") : QStringLiteral("missing"),
                                m.value().join(QStringLiteral(", ")));
        }
        QVERIFY2(problems.isEmpty(),
            qPrintable(QStringLiteral("copy keys without a text:\n") + problems.join(QLatin1Char('\n'))));
    }

    void builtKeysHaveTextsInBothLanguages()
    {
        QStringList problems;
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
            const QJsonObject root = table(lang);
            for (const BuiltFamily &family : kBuiltKeys) {
                for (const QString &suffix : family.suffixes) {
                    const QString key = QLatin1String(family.prefix) + suffix;
                    if (!hasText(root, key))
                        problems << lang + QStringLiteral(": ") + key;
                }
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Both languages fill the same placeholders, so no value the code passes is dropped and no
    // "{name}" is left showing. For a plural node the union over its forms is compared, and every
    // form must hold the whole union, with one allowance: Arabic says "one minute", "two minutes"
    // and so on with the number in the word itself, so its zero, one and two forms may leave out
    // the number placeholders {count} and {n} (never any other).
    void placeholdersMatchAcrossLanguages()
    {
        const auto en = flatten(table(QStringLiteral("en")));
        const auto ar = flatten(table(QStringLiteral("ar")));
        static const QSet<QString> numberNames = {QStringLiteral("count"), QStringLiteral("n")};
        static const QSet<QString> arabicNumberWords
            = {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")};
        QStringList problems;
        auto formsOf = [](const QJsonValue &v) {
            QMap<QString, QSet<QString>> forms;
            if (v.isString()) {
                forms.insert(QString(), placeholders(v.toString()));
            } else if (isPluralNode(v)) {
                const QJsonObject o = v.toObject();
                for (auto it = o.begin(); it != o.end(); ++it)
                    forms.insert(it.key(), placeholders(it.value().toString()));
            }
            return forms;
        };
        for (auto it = en.begin(); it != en.end(); ++it) {
            if (!ar.contains(it.key()) || it.key() == QLatin1String("templates"))
                continue; // reported by languagesHaveTheSameKeys
            const QMap<QString, QSet<QString>> enForms = formsOf(it.value());
            const QMap<QString, QSet<QString>> arForms = formsOf(ar.value(it.key()));
            QSet<QString> enAll, arAll;
            for (const QSet<QString> &s : enForms)
                enAll.unite(s);
            for (const QSet<QString> &s : arForms)
                arAll.unite(s);
            if (enAll != arAll) {
                problems << QStringLiteral("%1: en {%2} but ar {%3}")
                                .arg(it.key(), sorted(enAll).join(QLatin1Char(',')),
                                    sorted(arAll).join(QLatin1Char(',')));
                continue;
            }
            for (auto f = enForms.begin(); f != enForms.end(); ++f) {
                if (f.value() != enAll)
                    problems << QStringLiteral("%1.%2 (en) lacks some of {%3}")
                                    .arg(it.key(), f.key(), sorted(enAll).join(QLatin1Char(',')));
            }
            for (auto f = arForms.begin(); f != arForms.end(); ++f) {
                QSet<QString> needed = enAll;
                if (arabicNumberWords.contains(f.key()))
                    needed.subtract(numberNames);
                if (!f.value().contains(needed))
                    problems << QStringLiteral("%1.%2 (ar) lacks some of {%3}")
                                    .arg(it.key(), f.key(), sorted(needed).join(QLatin1Char(',')));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // "other" is what every category falls back to; English numbers only ever pick "one" or
    // "other", so any further English form would never be shown.
    void pluralNodesAreComplete_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("allowed");
        QTest::newRow("en") << QStringLiteral("en") << QStringList {"one", "other"};
        QTest::newRow("ar") << QStringLiteral("ar") << kCategories;
    }
    void pluralNodesAreComplete()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, allowed);
        const auto nodes = flatten(table(lang));
        QStringList problems;
        int plurals = 0;
        for (auto it = nodes.begin(); it != nodes.end(); ++it) {
            if (!isPluralNode(it.value()))
                continue;
            ++plurals;
            const QJsonObject o = it.value().toObject();
            if (!o.contains(QStringLiteral("other")))
                problems << it.key() + QStringLiteral(" has no \"other\"");
            for (const QString &category : o.keys()) {
                if (!allowed.contains(category))
                    problems << QStringLiteral("%1.%2 is never chosen in %3").arg(it.key(), category, lang);
            }
        }
        QVERIFY2(plurals > 0, "no plural nodes found"); // "t.shellTime" has three
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The new-space sheet lists these records and the backend accepts exactly their ids.
    void templatesAreCompleteAndAligned()
    {
        QStringList ids[2];
        const QStringList langs = {QStringLiteral("en"), QStringLiteral("ar")};
        for (int l = 0; l < 2; ++l) {
            const QJsonValue v = readObject(langs[l]).value(QStringLiteral("templates"));
            QVERIFY2(v.isArray() && !v.toArray().isEmpty(),
                qPrintable(langs[l] + QStringLiteral(": no \"templates\" list")));
            for (const QJsonValue &record : v.toArray()) {
                QVERIFY2(record.isObject(),
                    qPrintable(langs[l] + QStringLiteral(": a template that is not an object")));
                const QJsonObject o = record.toObject();
                for (const char *member : {"id", "name", "description"}) {
                    const QJsonValue m = o.value(QLatin1String(member));
                    QVERIFY2(m.isString() && !m.toString().trimmed().isEmpty(),
                        qPrintable(QStringLiteral("%1: template %2 lacks a text \"%3\"")
                                       .arg(langs[l], o.value(QStringLiteral("id")).toString(),
                                           QLatin1String(member))));
                }
                ids[l] << o.value(QStringLiteral("id")).toString();
            }
            QCOMPARE(ids[l].first(), QStringLiteral("blank"));
            QCOMPARE(QSet<QString>(ids[l].begin(), ids[l].end()).size(), ids[l].size());
        }
        QCOMPARE(ids[1], ids[0]);
    }

    // Numbers in Arabic are written with Latin digits, and those come from the code; an untranslated
    // text shows as Latin words in an Arabic interface.
    void arabicTextsAreArabicWithoutArabicDigits_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("mac-ar") << QStringLiteral("mac-ar");
    }
    void arabicTextsAreArabicWithoutArabicDigits()
    {
        QFETCH(QString, file);
        static const QRegularExpression arabicIndicDigit(
            QStringLiteral("[\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"));
        static const QRegularExpression arabicLetter(QStringLiteral("[\\x{0621}-\\x{064A}]"));
        static const QRegularExpression placeholder(QStringLiteral(R"(\{[A-Za-z_][A-Za-z0-9_]*\})"));
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        QStringList problems;
        for (const auto &[where, text] : strings(readObject(file))) {
            if (where.startsWith(QLatin1String("templates")) && where.endsWith(QLatin1String(".id")))
                continue; // ids are shared with the backend
            if (text.contains(arabicIndicDigit))
                problems << QStringLiteral("%1 has Arabic-Indic digits: %2").arg(where, text);
            QString words = text;
            words.remove(placeholder);
            if (words.contains(letter) && !words.contains(arabicLetter))
                problems << QStringLiteral("%1 is not in Arabic: %2").arg(where, text);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Key hints on Linux read Ctrl, Alt and Shift; the Mac modifier signs mean nothing here.
    void textsUseLinuxKeyNames_data() { filesParseAsObjects_data(); }
    void textsUseLinuxKeyNames()
    {
        QFETCH(QString, file);
        QStringList problems;
        for (const auto &[where, text] : strings(readObject(file))) {
            for (const QChar sign : {QChar(0x2318), QChar(0x2325), QChar(0x21E7), QChar(0x2303)}) {
                if (text.contains(sign))
                    problems << QStringLiteral("%1: %2").arg(where, text);
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(CopyKeysTest)
#include "tst_copykeys.moc"
