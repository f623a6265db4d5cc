// The idea detail with 500 comment blocks and a 50 KB body: opening it (both results decoded, the
// body parsed and laid out, 500 cards made and the column painted) and a live update in which one
// block's text changed (decoded, the one card updated). Goal for the update: within 4 ms.
// Run: build/bin/bench/bench_detail [-median 11]
#include <QtTest>

#include "Support/FakeBackend.h"
#include "Tarnu/Backend.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Space/IdeaDetail.h"

using namespace tarnu;

namespace {

QByteArray blocksText(int count, bool changed)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        const QByteArray text
            = i == 3 && changed ? QByteArray("Changed words") : "Comment number " + QByteArray::number(i);
        out += R"({"_id":"b)" + QByteArray::number(i)
            + R"(","_creationTime":1.7e12,"ideaId":"i1","type":"comment",)"
            + R"("authorName":"Omar","content":{"text":")" + text + R"(","category":"thought"}})";
    }
    return out + ']';
}

// About 50 KB of paragraphs with marks, as the body text of one bodies result.
QByteArray bodiesText()
{
    QByteArray doc = R"({"type":"doc","content":[)";
    for (int i = 0; doc.size() < 50000; ++i) {
        if (i)
            doc += ',';
        doc += R"({"type":"paragraph","content":[{"type":"text","text":"Paragraph )" + QByteArray::number(i)
            + R"( with some ordinary words in it, "},{"type":"text","text":"bold ones","marks":[{"type":"bold"}]}]})";
    }
    doc += "]}";
    const QByteArray escaped = doc.replace('"', "\\\"");
    return R"([{"_id":"i1","bodyJson":")" + escaped + R"("}])";
}

JSON decode(const QByteArray &text)
{
    return JSON::parse(text).value();
}

// Each level of layouts posts its request to the level above: a change is on screen once they
// have all run.
void settleLayouts()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

class DetailBench : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Motion::shared()->useSteppedClock(true); }

    void open()
    {
        const QByteArray blocks = blocksText(500, false);
        const QByteArray bodies = bodiesText();
        const JSON room = decode(R"({"_id":"s1","currentUserRole":"editor"})");
        const JSON idea = decode(R"({"_id":"i1","title":"Offline mode"})");
        QBENCHMARK
        {
            FakeBackend::Installed fake;
            Router router;
            IdeaDetail view(room, idea, 1,
                Objects {.router = &router, .prefs = Prefs::shared(), .toasts = Toasts::shared()});
            view.resize(900, 800);
            view.show();
            fake->push(QStringLiteral("ideas:getBodiesByIdeas"), decode(bodies));
            fake->push(QStringLiteral("blocks:getByIdea"), decode(blocks));
            settleLayouts();
            view.grab();
        }
    }

    void liveUpdateOfOneBlock()
    {
        FakeBackend::Installed fake;
        Router router;
        IdeaDetail view(decode(R"({"_id":"s1","currentUserRole":"editor"})"), decode(R"({"_id":"i1"})"), 1,
            Objects {.router = &router, .prefs = Prefs::shared(), .toasts = Toasts::shared()});
        view.resize(900, 800);
        view.show();
        fake->push(QStringLiteral("ideas:getBodiesByIdeas"), decode(bodiesText()));
        fake->push(QStringLiteral("blocks:getByIdea"), decode(blocksText(500, false)));
        // What opening left to do is part of opening, not of the update.
        settleLayouts();
        view.grab();
        QCoreApplication::processEvents();
        const QByteArray texts[] = {blocksText(500, true), blocksText(500, false)};
        int n = 0;
        QBENCHMARK
        {
            fake->push(QStringLiteral("blocks:getByIdea"), decode(texts[n++ % 2]));
            settleLayouts();
        }
    }
};

QTEST_MAIN(DetailBench)
#include "bench_detail.moc"
