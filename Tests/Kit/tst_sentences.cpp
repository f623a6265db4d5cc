// The client's own sentences that carry what people wrote (names, topics, excerpts), on every
// surface that shows one: the needs-you rows of the today page and of the menu-bar panel, the inbox
// rows, the palette's result details and the space toasts. Whatever the scripts of the inserted
// values, a sentence is laid out in the interface's direction, each value is set apart in its own
// direction, and the values follow each other (and the sentence's own words) in the interface's
// reading order.
#include <QtTest>

#include <QGlyphRun>
#include <QRegularExpression>
#include <QTextLayout>

#include "Kit/KitFixture.h"
#include "Support/FakeBackend.h"
#include "Support/MenuBarViewProbe.h"
#include "Support/SessionRig.h"
#include "Support/TestObjects.h"
#include "Support/TodayViewProbe.h"
#include "Tarnu/Commands/SpaceCommands.h"
#include "Tarnu/Kit/RowButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Lists/InboxView.h"
#include "Tarnu/Live/Hub.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/MenuBar/MenuBarView.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Palette/Entries.h"
#include "Tarnu/Shared/SpaceMenu.h"
#include "Tarnu/Today/TodayView.h"

using namespace tarnu;

namespace {

constexpr QChar kIsolate(0x2068);
constexpr QChar kPop(0x2069);

// A sentence as a surface lays it out.
struct Shown {
    QString text;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// The leftmost point of the glyphs of `text[from, from + length)` on a line laid out like the
// surfaces lay out one line: the whole text, in the given base direction.
qreal leftOf(const Shown &shown, qsizetype from, qsizetype length)
{
    QTextLayout layout(shown.text);
    QTextOption option;
    option.setTextDirection(shown.direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    qreal left = 1e9;
    for (const QGlyphRun &run : line.glyphRuns(int(from), int(length)))
        left = std::min(left, run.boundingRect().left());
    return left;
}

JSON notification(const QString &actor, const QString &space, const QString &excerpt)
{
    return JSON::object({{QStringLiteral("_id"), JSON("n1")}, {QStringLiteral("kind"), JSON("reply")},
        {QStringLiteral("read"), JSON(false)}, {QStringLiteral("path"), JSON("/inbox")},
        {QStringLiteral("params"),
            JSON::object({{QStringLiteral("actorName"), JSON(actor)},
                {QStringLiteral("spaceTopic"), JSON(space)}, {QStringLiteral("excerpt"), JSON(excerpt)}})}});
}

// The second line of the first row of a list of needs-you or inbox rows.
Shown secondLine(QWidget *row)
{
    QList<Txt *> texts;
    for (Txt *txt : row->findChildren<Txt *>())
        if (!txt->text().isEmpty())
            texts << txt;
    // Title first, then age (inbox), then the line below: the one with the sentence's values.
    for (Txt *txt : texts)
        if (txt->text().count(kIsolate) >= 2)
            return {txt->text(), txt->textDirection()};
    return {};
}

} // namespace

class SentencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::isolateSettings(); }
    void cleanup() { test::setArabic(false); }

    void sentencesFollowTheInterfaceAndSetValuesApart_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const QString arSpace = QStringLiteral("خطة الإطلاق");
        const QString arText = QStringLiteral("نعم، الموعد مناسب");
        const QString enSpace = QStringLiteral("Launch plan");
        const QString enText = QStringLiteral("Ship it on Monday");
        struct Mix {
            const char *name;
            QString locale;
            QString first;
            QString second;
        };
        const QList<Mix> mixes {{"en, both Arabic", QStringLiteral("en"), arSpace, arText},
            {"en, Arabic then Latin", QStringLiteral("en"), arSpace, enText},
            {"ar, both Latin", QStringLiteral("ar"), enSpace, enText},
            {"ar, Latin then Arabic", QStringLiteral("ar"), enSpace, arText}};
        for (const char *surface : {"needs you", "menu bar", "inbox", "palette", "toast"}) {
            for (const Mix &mix : mixes) {
                const QByteArray name = QByteArray(surface) + ", " + mix.name;
                QTest::newRow(name.constData())
                    << QString::fromLatin1(surface) << mix.locale << mix.first << mix.second;
            }
        }
    }

    void sentencesFollowTheInterfaceAndSetValuesApart()
    {
        TestObjects own;
        QFETCH(QString, surface);
        QFETCH(QString, locale);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const bool arabic = locale == u"ar";
        test::setArabic(arabic);
        const Qt::LayoutDirection interface = arabic ? Qt::RightToLeft : Qt::LeftToRight;

        Shown shown;
        // The values in the sentence's own order; a surface with one value shows only `first`.
        QStringList values {first, second};
        if (surface == u"needs you" || surface == u"inbox") {
            FakeBackend::Installed fake;
            Router router;
            Hub hub {fake.backend()};
            hub.setConnectedCheck([] { return true; });
            hub.start();
            const Objects objects = own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .hub = &hub,
                .toasts = Toasts::shared(),
                .backend = fake.backend()});
            fake->push(
                QStringLiteral("hub:overview"), JSON::object({{QStringLiteral("cards"), JSON::array()}}));
            fake->push(QStringLiteral("notifications:list"),
                JSON::array({notification(QStringLiteral("Omar"), first, second)}));
            if (surface == u"needs you") {
                TodayView view(objects);
                QCOMPARE(TodayViewProbe::needsYouRows(&view).size(), 1);
                shown = secondLine(TodayViewProbe::needsYouRows(&view).first());
            } else {
                InboxView view(objects);
                QCOMPARE(view.rows().size(), 1);
                shown = secondLine(view.rows().first());
            }
            hub.reset();
        } else if (surface == u"menu bar") {
            test::SessionRig session;
            Router router;
            Hub hub {&session.slot};
            Session *s = session.session.get();
            hub.setConnectedCheck([s] { return s->connected(); });
            session.signIn();
            hub.start();
            MenuBarView panel(own.objects({.session = s,
                .router = &router,
                .prefs = Prefs::shared(),
                .hub = &hub,
                .backend = &session.slot}));
            session.backend->push(
                QStringLiteral("hub:overview"), JSON::object({{QStringLiteral("cards"), JSON::array()}}));
            session.backend->push(QStringLiteral("notifications:list"),
                JSON::array({notification(QStringLiteral("Omar"), first, second)}));
            QCOMPARE(MenuBarViewProbe::entryRows(&panel).size(), 1);
            shown = secondLine(MenuBarViewProbe::entryRows(&panel).first());
        } else if (surface == u"palette") {
            Router router;
            SpaceCommands spaceCommands;
            const palette::Sources sources {.router = router,
                .spaceCommands = spaceCommands,
                .prefs = *Prefs::shared(),
                .cards = {},
                .results = JSON::object({{QStringLiteral("results"),
                    JSON::array({JSON::object({{QStringLiteral("kind"), JSON("comment")},
                        {QStringLiteral("spaceId"), JSON("s1")}, {QStringLiteral("ideaId"), JSON("i1")},
                        {QStringLiteral("spaceTopic"), JSON(first)},
                        {QStringLiteral("ideaTitle"), JSON(second)},
                        {QStringLiteral("snippet"), JSON("the plan")}})})}}),
                .dark = false};
            const QList<PaletteEntry> found = palette::results(QStringLiteral("plan"), sources);
            QCOMPARE(found.size(), 1);
            QVERIFY(found.first().detail);
            // The list paints the detail in its own (the interface's) direction.
            shown = {*found.first().detail, interface};
        } else {
            FakeBackend::Installed fake;
            Router router;
            Toasts &toasts = *Toasts::shared();
            const JSON card
                = JSON::object({{QStringLiteral("_id"), JSON("s1")}, {QStringLiteral("topic"), JSON(first)}});
            SpaceMenu::archive(card,
                own.objects({.router = &router,
                    .prefs = Prefs::shared(),
                    .toasts = &toasts,
                    .backend = fake.backend()}));
            QVERIFY(toasts.current());
            // The overlay paints the message in the interface's direction.
            shown = {toasts.current()->message, interface};
            values = {first};
        }

        QVERIFY2(!shown.text.isEmpty(), qPrintable(surface));
        QCOMPARE(shown.direction, interface);
        // Every value is set apart, and nothing else is.
        QString outside = shown.text;
        for (const QString &value : values) {
            const QString isolated = kIsolate + value + kPop;
            QVERIFY2(shown.text.contains(isolated), qPrintable(shown.text));
            outside.remove(isolated);
        }
        QVERIFY(!outside.contains(kIsolate) && !outside.contains(kPop));

        // The values, and the sentence's own words before the first, come in the interface's
        // reading order, whatever their scripts.
        const bool rtl = interface == Qt::RightToLeft;
        const auto before = [rtl](qreal a, qreal b) { return rtl ? a > b : a < b; };
        QList<qreal> at;
        for (const QString &value : values) {
            const qsizetype from = shown.text.indexOf(kIsolate + value + kPop) + 1;
            at << leftOf(shown, from, value.size());
        }
        if (values.size() == 2)
            QVERIFY2(before(at[0], at[1]), qPrintable(shown.text));
        const qsizetype firstIsolate = shown.text.indexOf(kIsolate);
        const QString lead = shown.text.left(firstIsolate);
        const qsizetype word = lead.indexOf(QRegularExpression(QStringLiteral("\\w")));
        if (word >= 0)
            QVERIFY2(before(leftOf(shown, word, 1), at[0]), qPrintable(shown.text));
    }
};

QTEST_MAIN(SentencesTest)
#include "tst_sentences.moc"
