// The desktop's colour scheme and reduce-motion setting: a fake portal on a private session bus,
// the environment overrides, and a desktop without a portal or a bus.
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "Platform/DesktopSettings.h"
#include "Support/FakePortal.h"

using namespace tarnu;
using namespace tarnu::test;

namespace {
// Tests DesktopSettings end to end against a fake portal on one private session bus, shared by
// every test and started once in initTestCase. Each test registers a fake portal, opens a client
// connection, builds DesktopSettings on it and waits with QTRY for the asynchronous first reads
// before driving changes through fake.announce. Where a test checks that something did not change,
// a round trip over the bus is the wait, since QTRY would pass at once. The environment overrides
// are cleared before the first test and after each one, so a row that sets them cannot leak into
// later tests.
const QString kAppearance = "org.freedesktop.appearance";
const QString kInterface = "org.gnome.desktop.interface";
} // namespace

class DesktopSettingsTest : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase and reset in cleanupTestCase; an empty address means no dbus-daemon
    // was found, and every test is skipped.
    std::unique_ptr<PrivateSessionBus> m_bus;

private Q_SLOTS:
    void initTestCase()
    {
        // Cleared first so an override in the caller's shell cannot decide the values these tests
        // expect from the portal.
        qunsetenv("TARNU_COLOR_SCHEME");
        qunsetenv("TARNU_REDUCE_MOTION");
        m_bus = std::make_unique<PrivateSessionBus>();
        if (m_bus->address().isEmpty())
            QSKIP("no dbus-daemon to run a private session bus");
    }

    void cleanupTestCase() { m_bus.reset(); }

    void cleanup()
    {
        qunsetenv("TARNU_COLOR_SCHEME");
        qunsetenv("TARNU_REDUCE_MOTION");
    }

    void followsThePortalLive_data()
    {
        QTest::addColumn<bool>("hasReadOne");
        QTest::newRow("ReadOne") << true;
        // Both rows expect the same results, so DesktopSettings must reach the values through
        // either read call the fake offers.
        QTest::newRow("only the old Read") << false;
    }
    void followsThePortalLive()
    {
        QFETCH(bool, hasReadOne);
        PortalOnBus fake(m_bus->connect("portal"));
        QVERIFY(fake.registered);
        fake.portal.hasReadOne = hasReadOne;
        // In these tests 1 means dark, 2 light and 0 no preference, which DesktopSettings treats
        // as light.
        fake.portal.set(kAppearance, "color-scheme", 1u);
        fake.portal.set(kInterface, "enable-animations", false);

        QDBusConnection client = m_bus->connect("client");
        DesktopSettings settings(client);
        QSignalSpy scheme(&settings, &DesktopSettings::colorSchemeChanged);
        QSignalSpy motion(&settings, &DesktopSettings::reduceMotionChanged);
        // The first reads are asynchronous, so right after construction the settings still hold
        // their defaults of light with motion.
        QVERIFY(!settings.isDark());
        QTRY_VERIFY(settings.isDark());
        QTRY_VERIFY(settings.reduceMotion());
        // One emission each: the initial read moves light to dark and motion to reduced.
        QCOMPARE(scheme.count(), 1);
        QCOMPARE(motion.count(), 1);

        QVERIFY(fake.announce(kAppearance, "color-scheme", 2u));
        QTRY_VERIFY(!settings.isDark());
        QVERIFY(fake.announce(kAppearance, "color-scheme", 1u));
        QTRY_VERIFY(settings.isDark());
        QVERIFY(fake.announce(kAppearance, "color-scheme", 0u)); // no preference
        QTRY_VERIFY(!settings.isDark());
        QVERIFY(fake.announce(kInterface, "enable-animations", true));
        QTRY_VERIFY(!settings.reduceMotion());
        // Other settings and ill-typed values change nothing.
        QVERIFY(fake.announce(kAppearance, "accent-color", 1u));
        QVERIFY(fake.announce(kAppearance, "color-scheme", QString("1")));
        QVERIFY(fake.announce(kInterface, "enable-animations", 0u));
        QVERIFY(roundTrip(client));
        QVERIFY(!settings.isDark());
        QVERIFY(!settings.reduceMotion());
        // Three more scheme changes (light, dark, light) bring the count from 1 to 4; the accent
        // colour, the string "1" and the unsigned value for a boolean add none.
        QCOMPARE(scheme.count(), 4);
        QCOMPARE(motion.count(), 2);
    }

    void aChangeBeatsALateFirstAnswer()
    {
        PortalOnBus fake(m_bus->connect("portal"));
        QVERIFY(fake.registered);
        fake.portal.holdReplies = true;
        fake.portal.set(kAppearance, "color-scheme", 2u);
        fake.portal.set(kInterface, "enable-animations", true);

        // The constructor does not wait for a portal that is slow to answer.
        QDBusConnection client = m_bus->connect("client");
        DesktopSettings settings(client);
        // Two held calls are the first reads of the colour scheme and of the animation setting,
        // still unanswered.
        QTRY_COMPARE(fake.portal.held.size(), 2);
        QVERIFY(!settings.isDark());

        QVERIFY(fake.announce(kAppearance, "color-scheme", 1u));
        QTRY_VERIFY(settings.isDark());
        // The answers to the first reads were true when asked, and are stale now.
        fake.portal.answerHeldReads(fake.bus);
        QVERIFY(roundTrip(client));
        QVERIFY(settings.isDark());
    }

    void ignoresChangesFromAnyoneButThePortal()
    {
        PortalOnBus fake(m_bus->connect("portal"));
        QVERIFY(fake.registered);
        fake.portal.set(kAppearance, "color-scheme", 2u);

        QDBusConnection client = m_bus->connect("client");
        DesktopSettings settings(client);
        // Both first reads are answered, so a late reply cannot be taken for the intruder's
        // signal.
        QTRY_COMPARE(fake.portal.reads, 2);
        QDBusConnection intruder = m_bus->connect("intruder");
        QVERIFY(sendSettingChanged(intruder, kAppearance, "color-scheme", 1u));
        // Round trips through the client's own name and then on the client let the forged signal
        // arrive and be handled before checking that it was ignored.
        QVERIFY(roundTrip(intruder, client.baseService()));
        QVERIFY(roundTrip(client));
        QVERIFY(!settings.isDark());
        QVERIFY(fake.announce(kAppearance, "color-scheme", 1u));
        QTRY_VERIFY(settings.isDark());
        QDBusConnection::disconnectFromBus(intruder.name());
    }

    void withoutAPortalStaysLightWithMotion()
    {
        // A bus on which nobody owns the portal's name answers at once; nothing waits.
        QDBusConnection client = m_bus->connect("client");
        DesktopSettings settings(client);
        QSignalSpy scheme(&settings, &DesktopSettings::colorSchemeChanged);
        // The bus itself answers the reads, before it answers this.
        QVERIFY(roundTrip(client, QStringLiteral("org.freedesktop.DBus")));
        QVERIFY(!settings.isDark());
        QVERIFY(!settings.reduceMotion());
        QCOMPARE(scheme.count(), 0);
    }

    void withoutABusStaysLightWithMotion()
    {
        // A connection looked up by an empty name names no opened connection, so there is no bus
        // at all.
        DesktopSettings settings {QDBusConnection(QString())};
        QVERIFY(!settings.isDark());
        QVERIFY(!settings.reduceMotion());
    }

    void theEnvironmentDecidesOverThePortal_data()
    {
        QTest::addColumn<QByteArray>("scheme");
        QTest::addColumn<QByteArray>("motion");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("reduce");
        // The portal below says dark, animations on.
        QTest::newRow("light, reduce") << QByteArray("light") << QByteArray("1") << false << true;
        QTest::newRow("dark, motion") << QByteArray("dark") << QByteArray("0") << true << false;
        // With no motion override, reduce motion follows the portal's animations on and stays
        // false.
        QTest::newRow("scheme only") << QByteArray("light") << QByteArray() << false << false;
        // Values other than light or dark, and other than 1 or 0, are ignored, so both settings
        // follow the portal.
        QTest::newRow("unknown value follows portal")
            << QByteArray("blue") << QByteArray("yes") << true << false;
    }
    void theEnvironmentDecidesOverThePortal()
    {
        QFETCH(QByteArray, scheme);
        QFETCH(QByteArray, motion);
        QFETCH(bool, dark);
        QFETCH(bool, reduce);
        PortalOnBus fake(m_bus->connect("portal"));
        QVERIFY(fake.registered);
        fake.portal.set(kAppearance, "color-scheme", 1u);
        fake.portal.set(kInterface, "enable-animations", true);

        // An empty column means the variable stays unset, as cleanup left it.
        if (!scheme.isEmpty())
            qputenv("TARNU_COLOR_SCHEME", scheme);
        if (!motion.isEmpty())
            qputenv("TARNU_REDUCE_MOTION", motion);
        QDBusConnection client = m_bus->connect("client");
        DesktopSettings settings(client);
        // The portal answers asynchronously: wait for the value rather than for a fixed time,
        // so a loaded machine does not fail the test.
        QTRY_COMPARE(settings.isDark(), dark);
        QTRY_COMPARE(settings.reduceMotion(), reduce);
        // A portal change does not move an overridden setting.
        QVERIFY(fake.announce(kAppearance, "color-scheme", dark ? 2u : 1u));
        const bool overridden = scheme == "light" || scheme == "dark";
        if (overridden) {
            QVERIFY(roundTrip(client));
            QCOMPARE(settings.isDark(), dark);
        } else {
            QTRY_COMPARE(settings.isDark(), !dark);
        }
    }
};

QTEST_GUILESS_MAIN(DesktopSettingsTest)
#include "tst_desktopsettings.moc"
