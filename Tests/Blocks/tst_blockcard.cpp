// The block card and the comment body: header look by type, the menu's groups, delete with undo,
// report, the comment's agreements and answers, and updates in place from the live column.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Kit/KitFixture.h"
#include "Support/BlockCardProbe.h"
#include "Support/FakeBackend.h"
#include "Support/SessionRig.h"
#include "Support/ShowActive.h"
#include "Support/TestObjects.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Blocks/BlockKinds.h"
#include "Tarnu/Blocks/BlockLook.h"
#include "Tarnu/Blocks/BlockWrites.h"
#include "Tarnu/Blocks/CommentBody.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Kit/IconButton.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Session/Session.h"

using namespace tarnu;
using namespace tarnu::test;

namespace {

// Parses a fixture literal and returns a copy of the value; text that does not parse stops the
// whole run through qFatal, so every data row below can rely on a valid JSON value.
JSON parsed(const char *text)
{
    const auto value = JSON::parse(QByteArray(text));
    if (!value)
        qFatal("fixture is not JSON: %s", text);
    return *value;
}

// Looks a key up in the shared prefs' copy at the moment of the call, so the comparisons follow
// whichever language is active, as after test::setArabic.
QString t(const char16_t *key)
{
    return Prefs::shared()->copy()[key];
}

// One line per menu row: "copy", "divider", "header", "spam", "abuse", "other", "delete".
QStringList shape(const MenuItems &items)
{
    // Dividers and headers are matched by kind before any title is looked at, and "delete" also
    // needs the destructive flag; a row matching nothing keeps its own title, so an unexpected row
    // shows up by its text in a failed QCOMPARE.
    QStringList rows;
    for (const MenuItem &item : items) {
        if (item.kind == MenuItem::Kind::Divider)
            rows << u"divider"_qs;
        else if (item.kind == MenuItem::Kind::Header)
            rows << u"header"_qs;
        else if (item.title == t(u"mac.copyText"))
            rows << u"copy"_qs;
        else if (item.title == t(u"blocks.card.reportSpam"))
            rows << u"spam"_qs;
        else if (item.title == t(u"blocks.card.reportAbuse"))
            rows << u"abuse"_qs;
        else if (item.title == t(u"blocks.card.reportOther"))
            rows << u"other"_qs;
        else if (item.title == t(u"t.delete") && item.destructive)
            rows << u"delete"_qs;
        else
            rows << item.title;
    }
    return rows;
}

// Relies on shape() giving exactly one name per item, in the same order, so the index found among
// the names also picks the item; a missing row stops the run through qFatal instead of indexing
// past the end.
const MenuItem &row(const MenuItems &items, const QString &name)
{
    const QStringList rows = shape(items);
    const qsizetype i = rows.indexOf(name);
    if (i < 0)
        qFatal("no menu row %s", qPrintable(name));
    return items[i];
}

// A question by u2 with three agreement entries, one of them the number 7 rather than an id, and
// one answer; the signed-in user u1 is not among the agreements, so the comment starts unagreed.
const char *const kComment = R"({"_id":"c1","type":"comment","authorId":"u2","authorName":"Sami",
    "content":{"category":"question","text":"Shall we ship on Monday?","agrees":["u2","u3",7],
    "answers":[{"_id":"a1","authorName":"Mona","text":"Yes"}]}})";

} // namespace

// Each test builds its own rig through signIn, and cleanup drops it; init and cleanup both call
// the shared toasts' runAction, so a toast left by one test does not reach the next.
class BlockCardTest : public QObject {
    Q_OBJECT
    mutable TestObjects own;

    // Set only by signIn and reset in cleanup; objects() dereferences it, so it may be called only
    // after signIn.
    std::unique_ptr<SessionRig> m_rig;

    // Bundles the rig's session and backend slot with the shared prefs and toasts; `own` is
    // mutable, so this const helper can still hand objects out through it.
    Objects objects() const
    {
        return own.objects({.session = m_rig->session.get(),
            .prefs = Prefs::shared(),
            .toasts = Toasts::shared(),
            .backend = &m_rig->slot});
    }

    // A signed-in user "u1" with the fake backend installed; mutations resolve at once unless
    // `autoResolve` is false.
    void signIn(bool autoResolve = true, const JSON &me = parsed(R"({"_id":"u1","name":"Ada"})"))
    {
        // Replacing the rig drops the previous one, so a second signIn in one test starts again
        // with a fresh session and backend.
        m_rig = std::make_unique<SessionRig>();
        m_rig->signIn();
        m_rig->pushMe(me);
        // The session's own writes at sign-in are done before the block writes start.
        QTRY_VERIFY(!m_rig->backend->mutations(u"users:syncCurrentUserProfile"_qs).isEmpty());
        QCOMPARE(m_rig->backend->pendingMutationCount(), 0);
        // Set only after the sign-in writes have settled, so just the test's own writes see this
        // mode; with false, each write waits until the test calls resolveNext or failNext.
        m_rig->backend->setAutoResolve(autoResolve);
    }

    // Every recorded mutation except those under "users:", in the order recorded: the writes made
    // by the card and the comment body, which the tests index by position to check name and args.
    QList<FakeBackend::MutationRecord> blockWrites() const
    {
        QList<FakeBackend::MutationRecord> writes;
        for (const auto &m : m_rig->backend->mutations()) {
            if (!m.name.startsWith(u"users:"))
                writes << m;
        }
        return writes;
    }

private Q_SLOTS:
    void init() { Toasts::shared()->runAction(); }
    void cleanup()
    {
        m_rig.reset();
        Toasts::shared()->runAction();
    }

    // The id column is the id expected in the write: 3 stays 3, 2.7 goes out as 2, the text "3"
    // goes out as 0, and 1e19, beyond the signed 64-bit range, builds no write at all.
    void elementWritesSendWholeIdsOrNothing_data()
    {
        QTest::addColumn<JSON>("element");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<double>("id");
        QTest::newRow("whole") << parsed(R"({"id":3})") << true << 3.0;
        QTest::newRow("fraction") << parsed(R"({"id":2.7})") << true << 2.0;
        QTest::newRow("text") << parsed(R"({"id":"3"})") << true << 0.0;
        QTest::newRow("beyond 64 bits") << parsed(R"({"id":1e19})") << false << 0.0;
    }

    // The poll vote and the checklist tick take the element's id the same way, so each row checks
    // that both writes agree on whether anything is sent and with which id.
    void elementWritesSendWholeIdsOrNothing()
    {
        QFETCH(JSON, element);
        QFETCH(bool, sent);
        QFETCH(double, id);
        const JSON block = parsed(R"({"_id":"p1","type":"poll"})");
        const auto vote = BlockWrites::setPollVote(block, element, true);
        const auto tick = BlockWrites::toggleChecklistItem(block, element);
        QCOMPARE(vote.has_value(), sent);
        QCOMPARE(tick.has_value(), sent);
        if (!sent)
            return;
        QCOMPARE(vote->name, u"blocks:setPollVote"_qs);
        QCOMPARE(vote->args, (Args {{"blockId", "p1"}, {"optionId", id}, {"on", true}}));
        QCOMPARE(tick->name, u"blocks:toggleChecklistItem"_qs);
        QCOMPARE(tick->args, (Args {{"blockId", "p1"}, {"itemId", id}}));
    }

    // Category and status match exactly and case-sensitively: "Question", "idea" and a missing
    // category all fall back to the thought look, and "FINAL" reads as a draft; a block without a
    // type, or typed "Comment", gets the link accent, the timer label and no body.
    void accentAndLabelFollowTypeAndStatus_data()
    {
        QTest::addColumn<JSON>("block");
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("labelKey");
        QTest::addColumn<bool>("hasBody");
        QTest::newRow("thought") << parsed(R"({"type":"comment","content":{"category":"thought"}})")
                                 << u"blockThought"_qs << u"mac.kind.thought"_qs << true;
        QTest::newRow("question") << parsed(R"({"type":"comment","content":{"category":"question"}})")
                                  << u"blockQuestion"_qs << u"mac.kind.question"_qs << true;
        QTest::newRow("support") << parsed(R"({"type":"comment","content":{"category":"support"}})")
                                 << u"blockSupport"_qs << u"mac.kind.support"_qs << true;
        QTest::newRow("concern") << parsed(R"({"type":"comment","content":{"category":"concern"}})")
                                 << u"blockConcern"_qs << u"mac.kind.concern"_qs << true;
        QTest::newRow("no category") << parsed(R"({"type":"comment","content":{}})") << u"blockThought"_qs
                                     << u"mac.kind.thought"_qs << true;
        QTest::newRow("unknown category") << parsed(R"({"type":"comment","content":{"category":"idea"}})")
                                          << u"blockThought"_qs << u"mac.kind.thought"_qs << true;
        QTest::newRow("unknown category in Arabic")
            << parsed(R"({"type":"comment","content":{"category":"مبادرة"}})") << u"blockThought"_qs
            << u"mac.kind.thought"_qs << true;
        QTest::newRow("category in other case")
            << parsed(R"({"type":"comment","content":{"category":"Question"}})") << u"blockThought"_qs
            << u"mac.kind.thought"_qs << true;
        QTest::newRow("poll") << parsed(R"({"type":"poll"})") << u"blockPoll"_qs << u"ui.inserter.poll"_qs
                              << true;
        QTest::newRow("pros-cons") << parsed(R"({"type":"pros-cons"})") << u"blockProscons"_qs
                                   << u"ui.inserter.prosCons"_qs << true;
        QTest::newRow("checklist") << parsed(R"({"type":"checklist"})") << u"blockChecklist"_qs
                                   << u"ui.inserter.checklist"_qs << true;
        QTest::newRow("final decision") << parsed(R"({"type":"highlight","content":{"status":"final"}})")
                                        << u"outcome"_qs << u"blocks.decision.final"_qs << true;
        QTest::newRow("draft decision") << parsed(R"({"type":"highlight","content":{"status":"FINAL"}})")
                                        << u"outcome"_qs << u"blocks.decision.draft"_qs << true;
        QTest::newRow("link") << parsed(R"({"type":"link"})") << u"blockLink"_qs << u"ui.inserter.link"_qs
                              << true;
        QTest::newRow("file") << parsed(R"({"type":"file","content":{"fileName":"plan.pdf"}})")
                              << u"blockLink"_qs << u"ui.inserter.file"_qs << true;
        QTest::newRow("timer") << parsed(R"({"type":"timer"})") << u"blockLink"_qs << u"mac.timer"_qs << true;
        QTest::newRow("no type") << parsed(R"({"content":{"text":"x"}})") << u"blockLink"_qs
                                 << u"mac.timer"_qs << false;
        QTest::newRow("type in other case")
            << parsed(R"({"type":"Comment"})") << u"blockLink"_qs << u"mac.timer"_qs << false;
    }

    void accentAndLabelFollowTypeAndStatus()
    {
        QFETCH(JSON, block);
        QFETCH(QString, accent);
        QFETCH(QString, labelKey);
        QFETCH(bool, hasBody);
        signIn();
        BlockCard card(block, {}, objects());
        QString accentName;
        // Maps the card's accent member pointer back to its palette field name by scanning
        // kPaletteFields, so a mismatch is reported by name; the name stays empty if no field
        // matches.
        for (const auto &field : kPaletteFields) {
            if (field.member == BlockCardProbe::accent(&card))
                accentName = QString::fromLatin1(field.name.data(), qsizetype(field.name.size()));
        }
        QCOMPARE(accentName, accent);
        // And painted in that entry's colour, compared by value with the light palette.
        Theme::shared()->setDark(false);
        quint32 expected = 0;
        for (const auto &field : kPaletteFields) {
            if (QLatin1String(field.name.data(), qsizetype(field.name.size())) == accent)
                expected = Tokens::light.*field.member;
        }
        // Samples the centre pixel of the grabbed accent dot, away from any antialiased edge, and
        // compares its RGB with the token run through Colors::rgb.
        const QImage dot = BlockCardProbe::accentDot(&card)->grab().toImage();
        QCOMPARE(QColor(dot.pixel(dot.width() / 2, dot.height() / 2)).rgb(), Colors::rgb(expected).rgb());
        QCOMPARE(BlockCardProbe::kindLabel(&card)->text(), Prefs::shared()->copy()[labelKey]);
        QCOMPARE(card.body() != nullptr, hasBody);
    }

    void everyKindIsWholeAndEveryAddableKindHasItsRow()
    {
        // A row without its body, dot or worded label would show a bare or unlabelled card; a kind
        // the add-block menu offers must name the row of the type it creates.
        const JSON empty = JSON::object(QList<JSON::Member> {});
        // Looking a kind up by its own type must give back that same entry, so a type listed twice
        // fails for the later entry; each label is checked in both English and Arabic with an
        // empty content object, and a lookup that returns the key itself counts as missing.
        for (const BlockKind &kind : BlockKinds::all()) {
            QVERIFY2(kind.body && kind.accent && kind.labelKey, qPrintable(kind.type));
            QCOMPARE(BlockKinds::of(kind.type), &kind);
            for (const char *locale : {"en", "ar"}) {
                const QString key = kind.labelKey(empty);
                QVERIFY2(Prefs::copyFor(QString::fromLatin1(locale))[key] != key, qPrintable(key));
            }
            if (kind.adds)
                QCOMPARE(rawValue(*kind.adds), kind.type);
        }
        // The reverse direction: every kind the add-block menu can create must resolve to a row
        // whose `adds` is that same kind.
        for (NewBlockKind adds : allNewBlockKinds()) {
            const BlockKind *kind = BlockKinds::of(rawValue(adds));
            QVERIFY2(kind, qPrintable(rawValue(adds)));
            QCOMPARE(kind->adds, std::optional<NewBlockKind>(adds));
        }
        // Type lookup is case-sensitive, so "Poll" finds nothing.
        QCOMPARE(BlockKinds::of(QStringLiteral("Poll")), nullptr);
    }

    void headerShowsAuthorAndAge()
    {
        signIn();
        // An hour before now, so the label must show some age; only its presence is checked, since
        // the wording comes from the copy.
        const double hourAgo = double(QDateTime::currentMSecsSinceEpoch() - 3600 * 1000);
        JSON block
            = JSON::object({{u"_id"_qs, u"b"_qs}, {u"type"_qs, u"file"_qs}, {u"authorName"_qs, u"سامي"_qs},
                {u"_creationTime"_qs, hourAgo}, {u"content"_qs, parsed(R"({"fileName":"plan.pdf"})")}});
        BlockCard card(block, {}, objects());
        QCOMPARE(BlockCardProbe::authorLabel(&card)->text(), u"سامي"_qs);
        // A name takes its own direction whatever the interface's.
        QCOMPARE(BlockCardProbe::authorLabel(&card)->textDirection(), Qt::RightToLeft);
        QVERIFY(!BlockCardProbe::timeLabel(&card)->text().isEmpty());
        // A file block's body shows the file name in its UserText.
        QCOMPARE(static_cast<UserText *>(card.body()->findChild<UserText *>())->text(), u"plan.pdf"_qs);

        // A time that is not a number shows no age.
        card.setBlock(parsed(R"({"_id":"b","type":"file","_creationTime":"today"})"));
        QCOMPARE(BlockCardProbe::timeLabel(&card)->text(), QString());
    }

    void aNewRecordRedrawsTheHeaderOnlyWhenItsFieldsChange()
    {
        signIn();
        // Starts as a question by Sami, with the label read from the same copy snapshot used
        // throughout the test.
        BlockCard card(parsed(kComment), {.canComment = true}, objects());
        const Copy copy = Prefs::shared()->copy();
        QCOMPARE(BlockCardProbe::kindLabel(&card)->text(), copy[u"mac.kind.question"]);
        // A new text: the body follows, the header stays as it was.
        card.setBlock(parsed(R"({"_id":"c1","type":"comment","authorId":"u2","authorName":"Sami",
            "content":{"category":"question","text":"Shall we ship on Tuesday?","agrees":["u2"]}})"));
        auto *body = qobject_cast<CommentBody *>(card.body());
        QVERIFY(body);
        QCOMPARE(body->textView()->text(), u"Shall we ship on Tuesday?"_qs);
        QCOMPARE(BlockCardProbe::kindLabel(&card)->text(), copy[u"mac.kind.question"]);
        QCOMPARE(BlockCardProbe::authorLabel(&card)->text(), u"Sami"_qs);
        // The category names the card and the author signs it: a record changing them relabels it.
        card.setBlock(parsed(R"({"_id":"c1","type":"comment","authorId":"u2","authorName":"Mona",
            "content":{"category":"concern","text":"Shall we ship on Tuesday?","agrees":["u2"]}})"));
        QCOMPARE(BlockCardProbe::kindLabel(&card)->text(), copy[u"mac.kind.concern"]);
        QCOMPARE(BlockCardProbe::authorLabel(&card)->text(), u"Mona"_qs);
        // The accessible name is the kind label, a comma and a space, and then the author.
        QCOMPARE(card.accessibleName(), copy[u"mac.kind.concern"] + u", Mona"_qs);
    }

    // The expected rows after tidy: the report group is a divider, a header and the three reasons.
    // An own block gives copy, divider and delete with no report; another's block gives copy and
    // report, with delete added only under the edit right. Copy needs text, which is empty in one
    // row even though a question is set, while a poll's question does count.
    void menuGroupsFollowOwnershipAndEditRight_data()
    {
        QTest::addColumn<JSON>("me");
        QTest::addColumn<JSON>("block");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QStringList>("rows");
        const JSON u1 = parsed(R"({"_id":"u1"})");
        const QStringList report {u"divider"_qs, u"header"_qs, u"spam"_qs, u"abuse"_qs, u"other"_qs};
        QTest::newRow("own, no edit right") << u1 << parsed(R"({"authorId":"u1","content":{"text":"x"}})")
                                            << false << QStringList {u"copy"_qs, u"divider"_qs, u"delete"_qs};
        QTest::newRow("other's, no edit right") << u1 << parsed(R"({"authorId":"u2","content":{"text":"x"}})")
                                                << false << QStringList {u"copy"_qs} + report;
        QTest::newRow("other's, edit right")
            << u1 << parsed(R"({"authorId":"u2","content":{"text":"x"}})") << true
            << QStringList {u"copy"_qs} + report + QStringList {u"divider"_qs, u"delete"_qs};
        QTest::newRow("no copy text")
            << u1 << parsed(R"({"authorId":"u1","type":"checklist","content":{"title":"x"}})") << false
            << QStringList {u"delete"_qs};
        QTest::newRow("empty text hides copy")
            << u1 << parsed(R"({"authorId":"u1","content":{"text":"","question":"q"}})") << false
            << QStringList {u"delete"_qs};
        // A user whose record has no id yet owns nothing, not even a block without an author.
        QTest::newRow("no user id, no author")
            << parsed(R"({"name":"Ada"})") << parsed(R"({"type":"poll","content":{"question":"q"}})") << false
            << QStringList {u"copy"_qs} + report;
    }

    // Only ownership and the edit right vary between rows; the comment right stays on throughout.
    void menuGroupsFollowOwnershipAndEditRight()
    {
        QFETCH(JSON, me);
        QFETCH(JSON, block);
        QFETCH(bool, canEdit);
        QFETCH(QStringList, rows);
        signIn(true, me);
        BlockCard card(block, {.canEdit = canEdit, .canComment = true}, objects());
        QCOMPARE(shape(tidy(card.items())), rows);
    }

    // For a poll, copying puts its question on the clipboard.
    void copyPutsTheTextOnTheClipboard()
    {
        signIn();
        BlockCard card(parsed(R"({"_id":"p","type":"poll","authorId":"u1","content":{"question":"Lunch?"}})"),
            {}, objects());
        row(card.items(), u"copy"_qs).action();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Lunch?"_qs);
    }

    void deleteOffersUndoThatRestoresAfterTheCardIsGone()
    {
        signIn();
        // Allocated on the heap, so it can be deleted before the undo runs.
        auto *card = new BlockCard(
            parsed(R"({"_id":"b7","type":"comment","authorId":"u1","content":{"text":"x"}})"), {}, objects());
        const MenuItems items = card->items();
        row(items, u"delete"_qs).action();
        // The toast shows at once; the card stays until the live column drops the block.
        QVERIFY(Toasts::shared()->current());
        QCOMPARE(Toasts::shared()->current()->message, t(u"blocks.card.deleted"));
        QCOMPARE(Toasts::shared()->current()->actionLabel, std::optional(t(u"t.undoToast.action")));
        QCOMPARE(blockWrites().size(), 1);
        QCOMPARE(blockWrites()[0].name, u"blocks:remove"_qs);
        QCOMPARE(blockWrites()[0].args, (Args {{"blockId", "b7"}}));

        // Deleting the card first shows that undo does not need the card: the restore is still
        // sent once the toast's action runs.
        delete card;
        Toasts::shared()->runAction();
        // QTRY, because the restore may be recorded only after the event loop turns.
        QTRY_COMPARE(blockWrites().size(), 2);
        QCOMPARE(blockWrites()[1].name, u"blocks:restore"_qs);
        QCOMPARE(blockWrites()[1].args, (Args {{"blockId", "b7"}}));
    }

    void reportThanksOnlyOnceTheServerHasAnswered()
    {
        // Writes stay pending here, so the absence of a thank-you toast before resolveNext proves
        // the toast waits for the server.
        signIn(false);
        BlockCard card(
            parsed(R"({"_id":"b8","type":"comment","authorId":"u2","content":{"text":"x"}})"), {}, objects());
        row(card.items(), u"abuse"_qs).action();
        QCOMPARE(blockWrites().size(), 1);
        QCOMPARE(blockWrites()[0].name, u"moderation:report"_qs);
        QCOMPARE(blockWrites()[0].args, (Args {{"blockId", "b8"}, {"reason", "abuse"}}));
        QVERIFY(!Toasts::shared()->current());
        m_rig->backend->resolveNext();
        QTRY_VERIFY(Toasts::shared()->current());
        QCOMPARE(Toasts::shared()->current()->message, t(u"blocks.card.reported"));

        // The thank-you toast is cleared first, so the toast awaited next can only come from the
        // failed spam report.
        Toasts::shared()->runAction();
        row(card.items(), u"spam"_qs).action();
        m_rig->backend->failNext();
        QTRY_VERIFY(Toasts::shared()->current());
        QCOMPARE(Toasts::shared()->current()->message, t(u"mac.failed"));
    }

    void withoutABackendNothingClaimsSuccess_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("delete") << u"delete"_qs;
        QTest::newRow("report") << u"other"_qs;
    }

    void withoutABackendNothingClaimsSuccess()
    {
        QFETCH(QString, choice);
        signIn();
        BlockCard card(
            parsed(R"({"_id":"b9","authorId":"u2","content":{"text":"x"}})"), {.canEdit = true}, objects());
        // The rows are taken while the client still exists, so they are there; after
        // setClient(nullptr), each choice shows the failure toast with no action, so no undo is
        // offered for a delete that never went out.
        const MenuItems items = card.items();
        m_rig->slot.setClient(nullptr);
        row(items, choice).action();
        QVERIFY(Toasts::shared()->current());
        QCOMPARE(Toasts::shared()->current()->message, t(u"mac.failed"));
        QVERIFY(!Toasts::shared()->current()->actionLabel);
    }

    void finalDecisionKeepsItsFrameWhateverThePointer()
    {
        signIn();
        BlockCard card(parsed(R"({"_id":"d","type":"highlight","content":{"status":"final","text":"Ship"}})"),
            {}, objects());
        card.resize(300, 80);
        // Reads the pixel at the middle of the top edge, where the frame's border is drawn, before
        // and after the hover animation reaches 1.
        const auto probe = [&card] { return card.grab().toImage().pixelColor(card.width() / 2, 0); };
        const QColor resting = probe();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&card, &enter);
        QVERIFY(BlockCardProbe::hovered(&card));
        QTRY_COMPARE(BlockCardProbe::hoverAmount(&card), 1.0);
        QCOMPARE(probe(), resting);
    }

    // The menu button rests faint and shows whole while the pointer is over the card, fading in
    // and out with the border; a card taken for another block rests again, whatever its hover.
    void theMenuButtonRestsFaintAndShowsWholeOverTheCard()
    {
        signIn();
        BlockCard card(parsed(kComment), {.canComment = true}, objects());
        card.resize(400, 300);
        card.show();
        IconButton *menu = BlockCardProbe::menuButton(&card);
        // The opacity tracks the hover amount linearly: at hover 0 it equals kRestingMenuOpacity,
        // and at hover 1 it is fully opaque.
        const auto follows = [&] {
            return qFuzzyCompare(menu->opacity(),
                BlockCard::kRestingMenuOpacity
                    + (1 - BlockCard::kRestingMenuOpacity) * BlockCardProbe::hoverAmount(&card));
        };
        QCOMPARE(menu->opacity(), BlockCard::kRestingMenuOpacity);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&card, &enter);
        // Checked right after the enter event, before the fade has run, so the mapping holds from
        // the very start of the fade.
        QVERIFY(follows());
        QTRY_COMPARE(menu->opacity(), 1.0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);
        // Partway through the fade out, the opacity still follows the hover amount and is already
        // below full.
        QTRY_VERIFY(follows() && menu->opacity() < 1);
        QTRY_COMPARE(menu->opacity(), BlockCard::kRestingMenuOpacity);

        QApplication::sendEvent(&card, &enter);
        QTRY_COMPARE(menu->opacity(), 1.0);
        // Reusing the card for another block while it is hovered drops the hover and resets the
        // button at once, with no fade.
        card.reuse(parsed(R"({"_id":"c2","type":"comment","authorName":"Lin","content":{"text":"Later"}})"),
            {.canComment = true});
        QCOMPARE(menu->opacity(), BlockCard::kRestingMenuOpacity);
        QVERIFY(!BlockCardProbe::hovered(&card));
    }

    void liveUpdateKeepsHoverAndTheOpenReply()
    {
        signIn();
        BlockCard card(parsed(kComment), {.canComment = true}, objects());
        card.resize(400, 300);
        card.show();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&card, &enter);
        auto *body = qobject_cast<CommentBody *>(card.body());
        QVERIFY(body);
        body->replyButton()->click();
        QVERIFY(body->replying());
        body->replyField()->setText(u"Half typed"_qs);

        JSON updated = parsed(R"({"_id":"c1","type":"comment","authorId":"u2","authorName":"Sami",
            "content":{"category":"question","text":"Shall we ship on Monday?","agrees":["u2","u3","u1"],
            "answers":[{"_id":"a1","authorName":"Mona","text":"Yes"},{"_id":"a2","authorName":"Ali","text":"No"}]}})");
        // The first answer row is kept to prove that the update reuses it instead of rebuilding
        // it.
        auto *firstAnswer = body->answerRows().value(0);
        card.setBlock(updated);
        QCOMPARE(card.body(), body);
        QVERIFY(BlockCardProbe::hovered(&card));
        QVERIFY(body->replying());
        QCOMPARE(body->reply(), u"Half typed"_qs);
        QCOMPARE(body->answerRows().size(), 2);
        QCOMPARE(body->answerRows()[0], firstAnswer);
        QCOMPARE(body->answerRows()[1]->text(), u"No"_qs);
        // The update adds u1 to the agreements, so the body now reads as agreed.
        QVERIFY(body->agreed());

        // Another type gets another body.
        card.setBlock(parsed(R"({"_id":"c1","type":"mystery"})"));
        QVERIFY(!card.body());
    }

    void agreeShowsTheServersStateAndSendsItsOpposite_data()
    {
        QTest::addColumn<JSON>("agrees");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("agreed");
        const QString agree = Prefs::shared()->copy()[u"blocks.comment.agree"];
        // The count is the number of array entries, the number 4 included, while agreed needs the
        // string "u1" among them; an object or a text gives the bare label and no agreement.
        QTest::newRow("none") << parsed("[]") << agree << false;
        QTest::newRow("three others") << parsed(R"(["u2","u3",4])") << agree + u" 3"_qs << false;
        QTest::newRow("the user among them") << parsed(R"(["u2","u1"])") << agree + u" 2"_qs << true;
        // Only an array is a list of agreements: an object's members count for nothing.
        QTest::newRow("an object") << parsed(R"({"a":"u1","b":"u2"})") << agree << false;
        QTest::newRow("a text") << parsed(R"("u1")") << agree << false;
    }

    void agreeShowsTheServersStateAndSendsItsOpposite()
    {
        QFETCH(JSON, agrees);
        QFETCH(QString, label);
        QFETCH(bool, agreed);
        signIn();
        const JSON block = JSON::object({{u"_id"_qs, u"c2"_qs}, {u"type"_qs, u"comment"_qs},
            {u"content"_qs, JSON::object({{u"text"_qs, u"Hi"_qs}, {u"agrees"_qs, agrees}})}});
        CommentBody body(block, {.canComment = true}, objects());
        QCOMPARE(body.agreeButton()->text(), label);
        QCOMPARE(body.agreed(), agreed);
        QCOMPARE(body.agreeButton()->isChecked(), agreed);
        QCOMPARE(body.agreeButton()->kind(), agreed ? TarnuButton::Kind::soft : TarnuButton::Kind::quiet);
        QCOMPARE(body.agreeButton()->symbol(), agreed ? u"hand.thumbsup.fill"_qs : u"hand.thumbsup"_qs);

        body.agreeButton()->click();
        // Nothing changes before the live column brings the comment back.
        QCOMPARE(body.agreeButton()->isChecked(), agreed);
        QCOMPARE(blockWrites().size(), 1);
        QCOMPARE(blockWrites()[0].name, u"blocks:setCommentAgree"_qs);
        // The write asks for the opposite of what the server last reported, not of the button's
        // own checked state.
        QCOMPARE(blockWrites()[0].args, (Args {{"blockId", "c2"}, {"on", !agreed}}));
    }

    void theReplyPlaceholderFollowsTheLanguage()
    {
        signIn();
        CommentBody body(parsed(kComment), {.canComment = true}, objects());
        // The field is made when Reply is first pressed.
        body.toggleReplying();
        const auto shown = [](CommentBody &body) {
            return body.replyField()->editor()->property("placeholderText").toString();
        };
        QCOMPARE(shown(body), Prefs::copyFor(QStringLiteral("en"))[u"blocks.comment.answerPlaceholder"]);
        // Switching language while the field exists relabels both the placeholder and the Reply
        // button.
        test::setArabic(true);
        QCOMPARE(shown(body), Prefs::copyFor(QStringLiteral("ar"))[u"blocks.comment.answerPlaceholder"]);
        QCOMPARE(body.replyButton()->text(), Prefs::copyFor(QStringLiteral("ar"))[u"mac.reply"]);
        // A field first made after the switch speaks the new language too.
        CommentBody later(parsed(kComment), {.canComment = true}, objects());
        later.toggleReplying();
        QCOMPARE(shown(later), Prefs::copyFor(QStringLiteral("ar"))[u"blocks.comment.answerPlaceholder"]);
        // English is restored so the tests after this one read English copy.
        test::setArabic(false);
    }

    void readersWithoutTheCommentRightSeeNoActions()
    {
        signIn();
        CommentBody body(parsed(kComment), {.canEdit = false, .canComment = false}, objects());
        QVERIFY(body.actionsRow()->isHidden());
        // The reply field is made only when Reply is pressed.
        QVERIFY(!body.replyField());
        QCOMPARE(body.answerRows().size(), 1);
        // Granting the comment right later shows the actions row again without rebuilding the
        // body.
        body.setRights({.canComment = true});
        QVERIFY(!body.actionsRow()->isHidden());
    }

    void textSizeFollowsItsLengthInCharacters_data()
    {
        // The boundary is 80: 80 letters or fewer use the title style, 81 use bodyLg; 80 thumbs-up
        // emoji with a skin-tone modifier, each two code points and four UTF-16 units, 320 units
        // in all, still count as 80, and empty text is large.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("large");
        QTest::newRow("80 letters") << QString(80, u'a') << true;
        QTest::newRow("81 letters") << QString(81, u'a') << false;
        QTest::newRow("80 emoji of several code points") << u"👍🏽"_qs.repeated(80) << true;
        QTest::newRow("empty") << QString() << true;
    }

    void textSizeFollowsItsLengthInCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, large);
        signIn();
        CommentBody body(
            JSON::object({{u"type"_qs, u"comment"_qs}, {u"content"_qs, JSON::object({{u"text"_qs, text}})}}),
            {}, objects());
        QCOMPARE(body.textView()->textStyle(), large ? Style::title : Style::bodyLg);
    }

    void replySendsTheTrimmedTextAndBlankStaysOpen()
    {
        signIn();
        CommentBody body(parsed(kComment), {.canComment = true}, objects());
        body.toggleReplying();
        // Text made only of spaces and a tab sends nothing, and the field stays open with the text
        // as typed.
        body.replyField()->setText(u"  \t "_qs);
        body.sendReply();
        QVERIFY(body.replying());
        QCOMPARE(body.reply(), u"  \t "_qs);
        QCOMPARE(blockWrites().size(), 0);

        // The sent text is trimmed, and a successful send closes the field and empties it.
        body.replyField()->setText(u"  Agreed  "_qs);
        body.sendReply();
        QVERIFY(!body.replying());
        QCOMPARE(body.reply(), QString());
        QCOMPARE(blockWrites().size(), 1);
        QCOMPARE(blockWrites()[0].name, u"blocks:addCommentAnswer"_qs);
        QCOMPARE(blockWrites()[0].args, (Args {{"blockId", "c1"}, {"text", "Agreed"}}));
    }

    void escapeClosesAndKeepsTheText()
    {
        signIn();
        CommentBody body(parsed(kComment), {.canComment = true}, objects());
        body.show();
        body.replyButton()->click();
        body.replyField()->setText(u"Draft"_qs);
        // Escape goes to the editor inside the field; it hides the field but keeps the draft for
        // the next time Reply is pressed.
        QTest::keyClick(body.replyField()->editor(), Qt::Key_Escape);
        QVERIFY(!body.replying());
        QVERIFY(body.replyField()->isHidden());
        body.replyButton()->click();
        QVERIFY(body.replying());
        QCOMPARE(body.reply(), u"Draft"_qs);
    }

    // The field, made when Reply is first pressed, sits right after Reply for Tab and Shift+Tab.
    void theReplyFieldFollowsReplyInTabOrder()
    {
        signIn();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *body = new CommentBody(parsed(kComment), {.canComment = true}, objects(), &window);
        layout->addWidget(body);
        auto *after = new QPushButton(u"After"_qs, &window);
        layout->addWidget(after);
        window.resize(400, 300);
        // The window must be shown and active for focus and Tab to move between widgets.
        QVERIFY(test::showActive(window));
        QTest::mouseClick(body->replyButton(), Qt::LeftButton);
        QTRY_VERIFY(body->replyField() && body->replyField()->editor()->hasFocus());
        // Backtab from the field lands on Reply, and Tab then goes to the field and on to the
        // button after the body.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(body->replyButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(body->replyField()->editor()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(after->hasFocus());
    }

    void aFailedAnswerComesBackIntoTheField()
    {
        // Writes stay pending here, so the answer can be failed by hand after the field has
        // closed.
        signIn(false);
        CommentBody body(parsed(kComment), {.canComment = true}, objects());
        body.toggleReplying();
        body.replyField()->setText(u" Maybe later "_qs);
        body.sendReply();
        // The field closes as soon as the answer is sent, before the server answers.
        QVERIFY(!body.replying());
        m_rig->backend->failNext();
        // The failure reopens the field with the answer as typed, untrimmed, and shows the failure
        // toast.
        QTRY_VERIFY(body.replying());
        QCOMPARE(body.reply(), u" Maybe later "_qs);
        QCOMPARE(Toasts::shared()->current()->message, t(u"mac.failed"));

        // Something typed since then is not overwritten.
        body.sendReply();
        // The field is reopened and new text typed while the second answer is still pending;
        // runAction clears the earlier toast, so the awaited toast is the new failure's.
        body.toggleReplying();
        body.replyField()->setText(u"New"_qs);
        Toasts::shared()->runAction();
        m_rig->backend->failNext();
        QTRY_VERIFY(Toasts::shared()->current());
        QCOMPARE(body.reply(), u"New"_qs);
    }

    void withoutABackendTheReplyStays()
    {
        signIn();
        CommentBody body(parsed(kComment), {.canComment = true}, objects());
        body.toggleReplying();
        body.replyField()->setText(u"Offline"_qs);
        // With the client removed, sending does nothing: the field stays open and keeps its text,
        // and no toast appears.
        m_rig->slot.setClient(nullptr);
        body.sendReply();
        QVERIFY(body.replying());
        QCOMPARE(body.reply(), u"Offline"_qs);
        body.agreeButton()->click(); // sends nothing, fails nothing
        QVERIFY(!Toasts::shared()->current());
    }
};

// Creates the application and runs every private slot as a test, with each _data slot feeding rows
// to the test of the same name.
QTEST_MAIN(BlockCardTest)
#include "tst_blockcard.moc"
