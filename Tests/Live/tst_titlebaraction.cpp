// The title-bar double-click setting read from a fake desktop portal on a private session bus:
// the first read, live changes, and a desktop without the setting or without a portal.
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "Support/FakePortal.h"
#include "Tarnu/Live/TitleBarAction.h"

using namespace tarnu;
using namespace tarnu::test;

namespace {
// The settings namespace and key that the fake portal serves and announces.
const QString kWm = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString kKey = QStringLiteral("action-double-click-titlebar");
} // namespace

class TitleBarActionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateSessionBus> m_bus;

private Q_SLOTS:
    void initTestCase()
    {
        // One private bus for every test. If no daemon is available, the whole case is skipped.
        m_bus = std::make_unique<PrivateSessionBus>();
        if (m_bus->address().isEmpty())
            QSKIP("no dbus-daemon to run a private session bus");
    }
    void cleanupTestCase() { m_bus.reset(); }

    // The setting must come through whether the portal offers ReadOne or only the older Read.
    void followsTheDesktopSettingLive_data()
    {
        QTest::addColumn<bool>("hasReadOne");
        QTest::newRow("ReadOne") << true;
        QTest::newRow("only the old Read") << false;
    }
    void followsTheDesktopSettingLive()
    {
        QFETCH(bool, hasReadOne);
        PortalOnBus fake(m_bus->connect(QStringLiteral("portal")));
        QVERIFY(fake.registered);
        fake.portal.hasReadOne = hasReadOne;
        fake.portal.set(kWm, kKey, QStringLiteral("minimize"));

        QDBusConnection client = m_bus->connect(QStringLiteral("client"));
        TitleBarAction action(client);
        // zoom is the default until the asynchronous reply arrives.
        QCOMPARE(action.action(), TitleBarAction::Action::zoom); // until the portal answers
        QTRY_COMPARE(action.action(), TitleBarAction::Action::minimize);

        QVERIFY(fake.announce(kWm, kKey, QStringLiteral("none")));
        QTRY_COMPARE(action.action(), TitleBarAction::Action::none);
        // "toggle-maximize" maps to zoom, the same as the default.
        QVERIFY(fake.announce(kWm, kKey, QStringLiteral("toggle-maximize")));
        QTRY_COMPARE(action.action(), TitleBarAction::Action::zoom);
        // Other keys and ill-typed values change nothing.
        QSignalSpy changed(&action, &TitleBarAction::changed);
        QVERIFY(fake.announce(kWm, QStringLiteral("button-layout"), QStringLiteral("minimize")));
        // A number for this text-valued key is ignored, as is a change to a different key.
        QVERIFY(fake.announce(kWm, kKey, 3u));
        // The round trip ensures both announcements were handled before counting zero changes.
        QVERIFY(test::roundTrip(client));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(action.action(), TitleBarAction::Action::zoom);
    }

    void desktopWithoutTheSettingZooms()
    {
        PortalOnBus fake(m_bus->connect(QStringLiteral("portal")));
        QVERIFY(fake.registered);
        QDBusConnection client = m_bus->connect(QStringLiteral("client"));
        TitleBarAction action(client);
        // The portal was asked but has no value for the key, so the action stays zoom and the raw
        // setting stays empty.
        QTRY_VERIFY(fake.portal.reads >= 1);
        QVERIFY(test::roundTrip(client));
        QCOMPARE(action.action(), TitleBarAction::Action::zoom);
        QCOMPARE(action.setting(), QString());
    }

    void noBusZooms()
    {
        // A connection from an empty name is not connected, and the action is zoom straight away.
        TitleBarAction action {QDBusConnection(QString())};
        QCOMPARE(action.action(), TitleBarAction::Action::zoom);
    }
};

QTEST_MAIN(TitleBarActionTest)
#include "tst_titlebaraction.moc"
