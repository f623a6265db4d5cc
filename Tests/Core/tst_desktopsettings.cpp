// The desktop's colour scheme and reduce-motion setting: a fake portal on a private session bus,
// the environment overrides, and a desktop without a portal or a bus.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "Platform/DesktopSettings.h"

using namespace tarnu;

namespace {
// DesktopSettings looks for the portal under these exact names, so the fake must register on the
// same service, path and interface.
const QString kService = "org.freedesktop.portal.Desktop";
const QString kPath = "/org/freedesktop/portal/desktop";
const QString kInterface = "org.freedesktop.portal.Settings";
} // namespace

// The Settings interface of the portal, with the methods of both versions.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keys are the namespace and the key joined by one space, built the same way in set and
    // lookup.
    QHash<QString, QVariant> values; // "namespace key" -> value
    // When false, ReadOne answers UnknownMethod, which forces the client onto the older Read.
    bool hasReadOne = true;
    bool holdReplies = false; // answer reads only when `answerHeldReads` is called
    // Counts calls to both methods, so a test can wait until the client's first reads have
    // arrived.
    int reads = 0;
    // Each held read keeps its call message with the value as it was when the read came in.
    QList<std::pair<QDBusMessage, QVariant>> held;

    // Replies with the value captured at read time, even if values has changed since, which is how
    // a stale first answer is delivered late.
    void answerHeldReads(QDBusConnection &bus)
    {
        for (const auto &[call, value] : std::as_const(held))
            bus.send(call.createReply(QVariant::fromValue(QDBusVariant(value))));
        held.clear();
    }

    void set(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        values.insert(nameSpace + ' ' + key, value);
    }

public Q_SLOTS:
    // Returns the setting as a single variant, while Read below nests it one level deeper.
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key)
    {
        ++reads;
        // After sendErrorReply, QtDBus ignores the returned value and sends only the error.
        if (!hasReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, "no ReadOne here");
            return {};
        }
        if (holdReplies) {
            // A delayed reply means nothing is sent when this returns; the kept message is
            // answered later by answerHeldReads.
            setDelayedReply(true);
            held.append({message(), lookup(nameSpace, key)});
            return {};
        }
        return QDBusVariant(lookup(nameSpace, key));
    }
    // The older method wraps the value in a second variant, so a client must unwrap twice to reach
    // it.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        ++reads;
        return QDBusVariant(QVariant::fromValue(QDBusVariant(lookup(nameSpace, key))));
    }

private:
    // An unknown key sends a NotFound error, and the 0u returned afterwards is then not sent.
    QVariant lookup(const QString &nameSpace, const QString &key)
    {
        const auto found = values.constFind(nameSpace + ' ' + key);
        if (found == values.constEnd()) {
            sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return 0u;
        }
        return *found;
    }
};

// The fake portal, owning the portal's name on its own connection for as long as it lives.
struct PortalOnBus {
    // The portal uses a connection separate from the client's, so its signals come from a
    // different sender on the bus.
    QDBusConnection bus;
    FakePortal portal;
    bool registered = false;

    // registered is true only if both the object and the service name were registered, which is
    // why each test checks it before going on.
    explicit PortalOnBus(QDBusConnection connection) : bus(std::move(connection))
    {
        registered = bus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots)
            && bus.registerService(kService);
    }
    // Releasing the name and closing the connection lets the next test function own the portal
    // name again on the same daemon.
    ~PortalOnBus()
    {
        bus.unregisterService(kService);
        bus.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(bus.name());
    }
};

class DesktopSettingsTest : public QObject {
    Q_OBJECT
private:
    // A private session bus runs for the whole test case, so the desktop's real bus and portal are
    // never touched.
    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;

    // connectToBus returns an existing connection when the name is already taken, so the counter
    // gives each call a new, distinct connection.
    QDBusConnection connect(const QString &purpose)
    {
        return QDBusConnection::connectToBus(m_address, purpose + QString::number(++m_connections));
    }

    // The signal is sent from the given connection, which lets a test choose whether it comes from
    // the portal or from someone else.
    static void signal(QDBusConnection &bus, const QString &nameSpace, const QString &key, const QVariant &value)
    {
        QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, "SettingChanged");
        message << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(bus.send(message));
    }

private Q_SLOTS:
    // The overrides are cleared first, so the portal decides in every test unless a row sets them.
    // --print-address=1 writes the bus address as one line on stdout.
    void initTestCase()
    {
        qunsetenv("TARNU_COLOR_SCHEME");
        qunsetenv("TARNU_REDUCE_MOTION");
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        m_daemon.start(daemon, {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    // The daemon may never have started when the case was skipped, so it is stopped only if it is
    // running.
    void cleanupTestCase()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished();
        }
    }

    // Runs after every test function, so an override set by one row cannot leak into the next.
    void cleanup()
    {
        qunsetenv("TARNU_COLOR_SCHEME");
        qunsetenv("TARNU_REDUCE_MOTION");
    }

    void followsThePortalLive_data()
    {
        QTest::addColumn<bool>("hasReadOne");
        QTest::newRow("ReadOne") << true;
        QTest::newRow("only the old Read") << false;
    }
    // Scheme value 1 means dark, while 2 and 0 (no preference) both mean light. enable-animations
    // false means reduce motion.
    void followsThePortalLive()
    {
        QFETCH(bool, hasReadOne);
        PortalOnBus fake(connect("portal"));
        QVERIFY(fake.registered);
        QDBusConnection &portalBus = fake.bus;
        fake.portal.hasReadOne = hasReadOne;
        fake.portal.set("org.freedesktop.appearance", "color-scheme", 1u);
        fake.portal.set("org.gnome.desktop.interface", "enable-animations", false);

        DesktopSettings settings(connect("client"));
        QSignalSpy scheme(&settings, &DesktopSettings::colorSchemeChanged);
        QSignalSpy motion(&settings, &DesktopSettings::reduceMotionChanged);
        // Still light right after construction: the first reads are asynchronous and finish later.
        QVERIFY(!settings.isDark());
        QTRY_VERIFY(settings.isDark());
        QTRY_VERIFY(settings.reduceMotion());
        QCOMPARE(scheme.count(), 1);
        QCOMPARE(motion.count(), 1);

        signal(portalBus, "org.freedesktop.appearance", "color-scheme", 2u);
        QTRY_VERIFY(!settings.isDark());
        signal(portalBus, "org.freedesktop.appearance", "color-scheme", 1u);
        QTRY_VERIFY(settings.isDark());
        signal(portalBus, "org.freedesktop.appearance", "color-scheme", 0u); // no preference
        QTRY_VERIFY(!settings.isDark());
        signal(portalBus, "org.gnome.desktop.interface", "enable-animations", true);
        QTRY_VERIFY(!settings.reduceMotion());
        // Other settings and ill-typed values change nothing.
        signal(portalBus, "org.freedesktop.appearance", "accent-color", 1u);
        signal(portalBus, "org.freedesktop.appearance", "color-scheme", QString("1"));
        signal(portalBus, "org.gnome.desktop.interface", "enable-animations", 0u);
        QTest::qWait(100);
        QVERIFY(!settings.isDark());
        QVERIFY(!settings.reduceMotion());
        // Four scheme changes: the first answer plus three live switches. The ignored signals add
        // none, and motion changed only twice.
        QCOMPARE(scheme.count(), 4);
        QCOMPARE(motion.count(), 2);
    }

    void aChangeBeatsALateFirstAnswer()
    {
        PortalOnBus fake(connect("portal"));
        QVERIFY(fake.registered);
        fake.portal.holdReplies = true;
        fake.portal.set("org.freedesktop.appearance", "color-scheme", 2u);
        fake.portal.set("org.gnome.desktop.interface", "enable-animations", true);

        // The constructor does not wait for a portal that is slow to answer.
        DesktopSettings settings(connect("client"));
        // Both first reads have reached the portal and are being held unanswered.
        QTRY_COMPARE(fake.portal.held.size(), 2);
        QVERIFY(!settings.isDark());

        signal(fake.bus, "org.freedesktop.appearance", "color-scheme", 1u);
        QTRY_VERIFY(settings.isDark());
        // The answers to the first reads were true when asked, and are stale now.
        fake.portal.answerHeldReads(fake.bus);
        QTest::qWait(150);
        QVERIFY(settings.isDark());
    }

    void ignoresChangesFromAnyoneButThePortal()
    {
        PortalOnBus fake(connect("portal"));
        QVERIFY(fake.registered);
        QDBusConnection &portalBus = fake.bus;
        fake.portal.set("org.freedesktop.appearance", "color-scheme", 2u);

        DesktopSettings settings(connect("client"));
        // The code waits for both first reads, so the intruder's signal is sent after the client
        // has set itself up.
        QTRY_COMPARE(fake.portal.reads, 2);
        QDBusConnection intruder = connect("intruder");
        // Same path, interface and member as the portal uses, but from another sender.
        signal(intruder, "org.freedesktop.appearance", "color-scheme", 1u);
        QTest::qWait(150);
        QVERIFY(!settings.isDark());
        signal(portalBus, "org.freedesktop.appearance", "color-scheme", 1u);
        QTRY_VERIFY(settings.isDark());
        QDBusConnection::disconnectFromBus(intruder.name());
    }

    void withoutAPortalStaysLightWithMotion()
    {
        // A bus on which nobody owns the portal's name answers at once; nothing waits.
        DesktopSettings settings(connect("client"));
        QSignalSpy scheme(&settings, &DesktopSettings::colorSchemeChanged);
        QTest::qWait(200);
        QVERIFY(!settings.isDark());
        QVERIFY(!settings.reduceMotion());
        QCOMPARE(scheme.count(), 0);
    }

    void withoutABusStaysLightWithMotion()
    {
        // A connection with an empty name is not connected, and the settings must keep their
        // defaults without failing.
        DesktopSettings settings{QDBusConnection(QString())};
        QVERIFY(!settings.isDark());
        QVERIFY(!settings.reduceMotion());
    }

    // The portal in these rows says dark with animations on. Only "light" or "dark" and "1" or "0"
    // override it; any other value leaves the portal in charge.
    void theEnvironmentDecidesOverThePortal_data()
    {
        QTest::addColumn<QByteArray>("scheme");
        QTest::addColumn<QByteArray>("motion");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("reduce");
        // The portal below says dark, animations on.
        QTest::newRow("light, reduce") << QByteArray("light") << QByteArray("1") << false << true;
        QTest::newRow("dark, motion") << QByteArray("dark") << QByteArray("0") << true << false;
        QTest::newRow("scheme only") << QByteArray("light") << QByteArray() << false << false;
        QTest::newRow("unknown value follows portal") << QByteArray("blue") << QByteArray("yes") << true << false;
    }
    void theEnvironmentDecidesOverThePortal()
    {
        QFETCH(QByteArray, scheme);
        QFETCH(QByteArray, motion);
        QFETCH(bool, dark);
        QFETCH(bool, reduce);
        PortalOnBus fake(connect("portal"));
        QVERIFY(fake.registered);
        fake.portal.set("org.freedesktop.appearance", "color-scheme", 1u);
        fake.portal.set("org.gnome.desktop.interface", "enable-animations", true);

        if (!scheme.isEmpty())
            qputenv("TARNU_COLOR_SCHEME", scheme);
        if (!motion.isEmpty())
            qputenv("TARNU_REDUCE_MOTION", motion);
        DesktopSettings settings(connect("client"));
        QTest::qWait(150);
        QCOMPARE(settings.isDark(), dark);
        QCOMPARE(settings.reduceMotion(), reduce);
        // A portal change does not move an overridden setting.
        signal(fake.bus, "org.freedesktop.appearance", "color-scheme", dark ? 2u : 1u);
        QTest::qWait(100);
        if (scheme == "light" || scheme == "dark")
            QCOMPARE(settings.isDark(), dark);
        else
            QCOMPARE(settings.isDark(), !dark);
    }
};

QTEST_GUILESS_MAIN(DesktopSettingsTest)
#include "tst_desktopsettings.moc"
