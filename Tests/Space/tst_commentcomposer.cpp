// The comment composer: the quiet and the active box, the four kinds, what a post sends (the
// 300-character cut, Return and Shift+Return), and the typed text surviving a failed post.
#include <QtTest>

#include <QPlainTextEdit>

#include "Support/FakeBackend.h"
#include "Support/SessionRig.h"
#include "Support/SteppedClock.h"
#include "Support/TestObjects.h"
#include "Support/UserInput.h"
#include "Tarnu/Controls/FieldEditors.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Space/CommentComposer.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace tarnu;
using namespace tarnu::test;

// Each test signs in a fresh SessionRig, builds a CommentComposer for idea "idea1" on objects(),
// acts on it, and reads what reached the fake backend through creates().
class CommentComposerTest : public QObject {
    Q_OBJECT
    mutable TestObjects own;

    // Made anew by each signIn() and dropped in cleanup(), so objects() and creates() work only
    // after signIn().
    std::unique_ptr<SessionRig> m_rig;

    Objects objects() const
    {
        // The backend passed is the rig's slot, not the fake itself, so
        // withoutABackendTheTextStays can empty the slot with setClient(nullptr) under a composer
        // already built.
        return own.objects({.session = m_rig->session.get(),
            .prefs = Prefs::shared(),
            .toasts = Toasts::shared(),
            .backend = &m_rig->slot});
    }

    // Waits until sign-in has sent users:syncCurrentUserProfile and nothing is pending, so the
    // tests' mutation counts start clean. With autoResolve false, a post stays pending until
    // failNext() fails it.
    void signIn(bool autoResolve = true)
    {
        m_rig = std::make_unique<SessionRig>();
        m_rig->signIn();
        QTRY_VERIFY(!m_rig->backend->mutations(u"users:syncCurrentUserProfile"_qs).isEmpty());
        QCOMPARE(m_rig->backend->pendingMutationCount(), 0);
        m_rig->backend->setAutoResolve(autoResolve);
    }

    QList<FakeBackend::MutationRecord> creates() const
    {
        // Every blocks:create recorded since signIn(), in order, so its size counts the posts.
        return m_rig->backend->mutations(u"blocks:create"_qs);
    }

    // The content object a create sent.
    static JSON content(const FakeBackend::MutationRecord &m)
    {
        // Only a ConvexJSON argument is accepted; any other variant stops the whole run through
        // qFatal, not just the test.
        const ArgValue arg = m.args.value(u"content"_qs);
        const auto *json = std::get_if<ConvexJSON>(&arg.value());
        if (!json)
            qFatal("content is not ready JSON");
        return *JSON::parse(json->json.toUtf8());
    }

private Q_SLOTS:
    // Toasts::shared() outlives each test; running its current action here keeps one test's toast
    // from reaching the next, where withoutABackendTheTextStays expects none.
    void cleanup()
    {
        m_rig.reset();
        Toasts::shared()->runAction();
    }

    // A post trims the text ("  Why Monday?\n" becomes "Why Monday?"), then clears the field but
    // keeps the chosen kind in both the composer and its picker.
    void postSendsACommentAndKeepsTheKind()
    {
        signIn();
        CommentComposer composer(u"idea1"_qs, objects());
        composer.setKind(u"question"_qs);
        composer.setText(u"  Why Monday?\n"_qs);
        composer.post();
        QCOMPARE(creates().size(), 1);
        const auto sent = creates()[0];
        QCOMPARE(sent.args.value(u"ideaId"_qs), ArgValue(u"idea1"_qs));
        QCOMPARE(sent.args.value(u"type"_qs), ArgValue(u"comment"_qs));
        QCOMPARE(sent.args.value(u"x"_qs), ArgValue(0.0));
        QCOMPARE(sent.args.value(u"y"_qs), ArgValue(0.0));
        // Six arguments: the four checked above plus clientKey and content.
        QCOMPARE(sent.args.size(), 6);
        const auto key = std::get<QString>(sent.args.value(u"clientKey"_qs).value());
        QVERIFY(!QUuid::fromString(key).isNull());
        QCOMPARE(content(sent),
            *JSON::parse(R"({"category":"question","text":"Why Monday?","agrees":[],"answers":[]})"));
        QCOMPARE(composer.text(), QString());
        QCOMPARE(composer.kind(), u"question"_qs);
        QCOMPARE(composer.kindPicker()->selection().toString(), u"question"_qs);

        composer.setText(u"Again"_qs);
        composer.post();
        QCOMPARE(creates().size(), 2);
        // Each post gets its own fresh UUID clientKey.
        QVERIFY(std::get<QString>(creates()[1].args.value(u"clientKey"_qs).value()) != key);
    }

    // The third row shows the cut comes after trimming: 299 letters and a space are 300
    // characters, and that trailing space is still sent.
    void longCommentsAreCutToTheirFirst300Characters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        const QString emoji = u"👩🏽‍💻"_qs;
        QTest::newRow("301 letters") << QString(301, u'a') << QString(300, u'a');
        // The emoji is several code units but counts as one character, so 301 of them are cut to
        // 300 whole emoji.
        QTest::newRow("an emoji is one character") << emoji.repeated(301) << emoji.repeated(300);
        QTest::newRow("a space at 300 stays")
            << QString(299, u'a') + u" and more"_qs << QString(299, u'a') + u" "_qs;
    }

    void longCommentsAreCutToTheirFirst300Characters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        signIn();
        CommentComposer composer(u"idea1"_qs, objects());
        composer.setText(typed);
        composer.post();
        QCOMPARE(creates().size(), 1);
        QCOMPARE(content(creates()[0])["text"].toString(), sent);
    }

    // Whitespace-only text still makes the box active and shows the action row, but the post
    // button stays off, Return sends nothing, and the text stays untrimmed.
    void blankTextSendsNothingButShowsTheRow()
    {
        signIn();
        CommentComposer composer(u"idea1"_qs, objects());
        composer.resize(500, 200);
        composer.show();
        QVERIFY(!composer.active());
        QVERIFY(composer.actionRow()->isHidden());
        composer.setText(u"  \n  "_qs);
        QVERIFY(composer.active());
        QVERIFY(!composer.actionRow()->isHidden());
        QVERIFY(!composer.postButton()->isEnabled());
        QTest::keyClick(composer.editor(), Qt::Key_Return);
        QCOMPARE(creates().size(), 0);
        QCOMPARE(composer.text(), u"  \n  "_qs);
    }

    // Shift+Return inserts a line break, while Return and Ctrl+Return both post.
    void returnPostsAndShiftReturnBreaksTheLine()
    {
        signIn();
        CommentComposer composer(u"idea1"_qs, objects());
        composer.show();
        composer.editor()->setFocus();
        QTest::keyClicks(composer.editor(), u"one"_qs);
        QTest::keyClick(composer.editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(composer.editor(), u"two"_qs);
        QCOMPARE(creates().size(), 0);
        QCOMPARE(composer.text(), u"one\ntwo"_qs);
        QTest::keyClick(composer.editor(), Qt::Key_Return);
        QCOMPARE(creates().size(), 1);
        QCOMPARE(content(creates()[0])["text"].toString(), u"one\ntwo"_qs);

        QTest::keyClicks(composer.editor(), u"three"_qs);
        QTest::keyClick(composer.editor(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(creates().size(), 2);
    }

    void clickingTheMarginFocusesTheField()
    {
        signIn();
        CommentComposer composer(u"idea1"_qs, objects());
        composer.resize(500, 120);
        composer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        composer.activateWindow();
        // (6, 6) lies in the composer's margin, outside the editor; the click must still move
        // focus into the editor.
        QTest::mouseClick(&composer, Qt::LeftButton, {}, QPoint(6, 6));
        // Focus arrives through queued events, hence QTRY rather than an immediate check.
        QTRY_VERIFY(composer.editor()->hasFocus());
        QTRY_VERIFY(composer.focused());
        QVERIFY(!composer.actionRow()->isHidden());
    }

    // An empty box: Tab from the field reaches the kind picker, and the row stays under the
    // keyboard until Tab leaves the box; Shift+Tab back into the field shows it again.
    void tabReachesTheKindPickerOfAnEmptyBox()
    {
        signIn();
        // Motion advances only by hand from here on, so settle() can finish show and hide
        // animations in fixed steps before each check.
        Stepping::stepMotion(true);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *composer = new CommentComposer(u"idea1"_qs, objects());
        auto *after = new QPushButton(u"After"_qs);
        after->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(composer);
        column->addWidget(after);
        window.resize(500, 240);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Four rounds of events, each followed by one motion step, so focus changes and the row's
        // animation both finish.
        const auto settle = [] {
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::processEvents();
                Stepping::advanceMotion(1);
            }
        };

        QTest::mouseClick(composer->editor(), Qt::LeftButton);
        settle();
        QVERIFY(composer->editor()->hasFocus());
        QVERIFY(composer->actionRow()->isVisible());

        pressKey(&window, Qt::Key_Tab);
        settle();
        QCOMPARE(QApplication::focusWidget(), composer->kindPicker());
        QVERIFY(composer->actionRow()->isVisible());
        QVERIFY(composer->active());

        // The post button of an empty box is off: the next stop is below the box.
        pressKey(&window, Qt::Key_Tab);
        settle();
        QCOMPARE(QApplication::focusWidget(), after);
        // Once focus leaves an empty box, the action row hides again.
        QVERIFY(composer->actionRow()->isHidden());

        pressKey(&window, Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
        QCOMPARE(QApplication::focusWidget(), composer->editor());
        QVERIFY(composer->actionRow()->isVisible());
        Stepping::stepMotion(false);
    }

    void aFailedPostPutsTheTextAndKindBack()
    {
        // With autoResolve off, the create stays pending until failNext(), so the test can change
        // the kind to "support" in between.
        signIn(false);
        CommentComposer composer(u"idea1"_qs, objects());
        composer.setKind(u"concern"_qs);
        composer.setText(u"Too risky"_qs);
        composer.post();
        composer.setKind(u"support"_qs);
        QCOMPARE(composer.text(), QString());
        m_rig->backend->failNext();
        QTRY_COMPARE(composer.text(), u"Too risky"_qs);
        // The restore puts back the kind that was sent ("concern"), not the "support" chosen
        // afterwards.
        QCOMPARE(composer.kind(), u"concern"_qs);
        QCOMPARE(Toasts::shared()->current()->message, Prefs::shared()->copy()[u"mac.failed"]);

        // A new comment typed meanwhile is left alone.
        composer.post();
        composer.setText(u"Second thoughts"_qs);
        Toasts::shared()->runAction();
        m_rig->backend->failNext();
        QTRY_VERIFY(Toasts::shared()->current());
        // The failure's toast appears, but the newer text is not overwritten by the failed one.
        QCOMPARE(composer.text(), u"Second thoughts"_qs);
    }

    void withoutABackendTheTextStays()
    {
        signIn();
        CommentComposer composer(u"idea1"_qs, objects());
        composer.setText(u"Offline thought"_qs);
        // The slot now has no client, so post() has nowhere to send.
        m_rig->slot.setClient(nullptr);
        composer.post();
        QCOMPARE(composer.text(), u"Offline thought"_qs);
        // Without a backend the text is kept and no failure toast is raised.
        QVERIFY(!Toasts::shared()->current());
    }
};

QTEST_MAIN(CommentComposerTest)
#include "tst_commentcomposer.moc"
