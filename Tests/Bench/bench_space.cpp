// The space screen with a space of 1,000 ideas: opening it (the idea list's text decoded, ordered,
// 1,000 rows made and the screen painted) and a live update in which one title changed (decoded,
// ordered, the one row repainted). Goals: opening within 50 ms (the screen made, filled, painted
// and torn down again), next to plain Qt doing the same with a QListView of the 1,000 titles; the
// update within 4 ms, only the changed row redrawn.
// Run: build/bin/bench/bench_space [-median 11]
#include <QListView>
#include <QStringListModel>
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Support/SpaceViewProbe.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/IdeaList.h"
#include "Tarnu/Space/SpaceView.h"

using namespace tarnu;

namespace {

const char *const kStatuses[] = {"open", "exploring", "decided", "parked"};

// The list as the server sends it; `renamed` gives idea 5, on screen, another title.
QByteArray ideasText(int count, bool renamed)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        const QByteArray title
            = i == 5 && renamed ? QByteArray("Renamed idea") : "Idea number " + QByteArray::number(i);
        out += R"({"_id":"idea)" + QByteArray::number(i)
            + R"(","_creationTime":1.7e12,"spaceId":"s1","title":")" + title + R"(","status":")"
            + kStatuses[i % 4] + R"(","description":"Some words about it","authorName":"Layla"})";
    }
    out += ']';
    return out;
}

JSON decode(const QByteArray &text)
{
    return JSON::parse(text).value();
}

// Which rows painted.
struct PaintCount : QObject {
    QStringList ids;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ids << static_cast<IdeaRow *>(watched)->ideaId();
        return false;
    }
};

struct Screen {
    TestObjects own;
    FakeBackend::Installed fake;
    Router router;
    std::unique_ptr<SpaceView> view;
    const JSON room = decode(R"({"_id":"s1","topic":"Big space","currentUserRole":"editor"})");

    Screen()
    {
        view = std::make_unique<SpaceView>(QStringLiteral("s1"),
            own.objects({.router = &router,
                .prefs = Prefs::shared(),
                .toasts = Toasts::shared(),
                .backend = fake.backend()}));
        view->resize(1100, 760);
        view->show();
        fake->push(QStringLiteral("spaces:getById"), room);
    }
};

} // namespace

class SpaceBench : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Stepping::stepMotion(true); }

    void openingASpaceOfAThousandIdeas()
    {
        const QByteArray text = ideasText(1000, false);
        QBENCHMARK
        {
            Screen screen;
            screen.fake->push(QStringLiteral("ideas:getBySpace"), decode(text));
            QCoreApplication::sendPostedEvents();
            screen.view->repaint();
        }
    }

    // Plain Qt, the reference for opening: a list view of the same 1,000 titles made, filled,
    // painted and torn down.
    void referenceQListViewOfAThousandTitles()
    {
        QStringList titles;
        for (int i = 0; i < 1000; ++i)
            titles << QStringLiteral("Idea number %1").arg(i);
        QBENCHMARK
        {
            QListView view;
            QStringListModel model(titles);
            view.setModel(&model);
            view.resize(1100, 760);
            view.show();
            QCoreApplication::sendPostedEvents();
            view.repaint();
        }
    }

    // The parts of the update, to see where its time goes.
    void decodingAThousandIdeas()
    {
        const QByteArray text = ideasText(1000, true);
        QBENCHMARK
        {
            decode(text);
        }
    }

    void updateWithoutPainting()
    {
        Screen screen;
        const JSON a = decode(ideasText(1000, false));
        const JSON b = decode(ideasText(1000, true));
        screen.fake->push(QStringLiteral("ideas:getBySpace"), a);
        int n = 0;
        QBENCHMARK
        {
            screen.fake->push(QStringLiteral("ideas:getBySpace"), (n++ % 2) ? a : b);
        }
    }

    void liveUpdateWithOneTitleChanged()
    {
        Screen screen;
        QVERIFY(QTest::qWaitForWindowExposed(screen.view.get()));
        const QByteArray a = ideasText(1000, false);
        const QByteArray b = ideasText(1000, true);
        screen.fake->push(QStringLiteral("ideas:getBySpace"), decode(a));
        QCoreApplication::sendPostedEvents();
        screen.view->repaint();
        const int made = SpaceViewProbe::ideaList(screen.view.get())->rowsMade();
        int n = 0;
        QBENCHMARK
        {
            screen.fake->push(QStringLiteral("ideas:getBySpace"), decode((n++ % 2) ? a : b));
            // Paints what the update marked dirty, as the next frame would.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        // Nothing was rebuilt: every row is the one made on opening.
        QCOMPARE(SpaceViewProbe::ideaList(screen.view.get())->rowsMade(), made);
        // Only the renamed idea's row paints again.
        PaintCount painted;
        for (IdeaRow *row : SpaceViewProbe::ideaList(screen.view.get())->rows())
            row->installEventFilter(&painted);
        screen.fake->push(QStringLiteral("ideas:getBySpace"), decode((n++ % 2) ? a : b));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCOMPARE(painted.ids, QStringList {QStringLiteral("idea5")});
    }
};

QTEST_MAIN(SpaceBench)
#include "bench_space.moc"
