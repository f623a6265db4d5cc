/*
 * Provides a private dbus-daemon, a fake Settings portal served on it, and helpers that emit
 * SettingChanged and synchronise with a round trip. The portal answers reads from a hash keyed by
 * "namespace key". It can reply that ReadOne does not exist, or hold replies until answerHeldReads
 * sends them.
 */
#include "Support/FakePortal.h"

#include "Support/Waits.h"

#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>

namespace tarnu::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    // --nofork keeps the daemon a child that QProcess can stop; --print-address=1 writes the bus
    // address to stdout.
    m_daemon.start(daemon,
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted())
        return;
    // Waits up to 10 s, in 100 ms steps, for the first line. If none comes, readLine gives nothing
    // and the address stays empty.
    const QDeadlineTimer deadline(10000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Asks the daemon to stop, kills it after 3 s, then waits so the process is reaped.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

QDBusConnection PrivateSessionBus::connect(const QString &purpose)
{
    // Each connection needs its own name, since connectToBus reuses an existing connection of the
    // same name; purpose "portal" gives "portal1", then "portal2".
    return QDBusConnection::connectToBus(m_address, purpose + QString::number(++m_connections));
}

void FakePortal::set(const QString &nameSpace, const QString &key, const QVariant &value)
{
    // For example, namespace "org.freedesktop.appearance" and key "color-scheme" are stored under
    // "org.freedesktop.appearance color-scheme".
    values.insert(nameSpace + u' ' + key, value);
}

void FakePortal::answerHeldReads(QDBusConnection &bus)
{
    // Held reads are answered in arrival order, with the value looked up at the time of the read.
    for (const auto &[call, value] : std::as_const(held))
        bus.send(call.createReply(QVariant::fromValue(QDBusVariant(value))));
    held.clear();
}

QDBusVariant FakePortal::ReadOne(const QString &nameSpace, const QString &key)
{
    ++reads;
    // With hasReadOne false, the portal answers the way a portal without ReadOne does, so clients
    // fall back to Read.
    if (!hasReadOne) {
        sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("no ReadOne here"));
        return {};
    }
    if (holdReplies) {
        // A delayed reply stops QtDBus from sending the return value; the stored message is
        // answered later.
        setDelayedReply(true);
        held.append({message(), lookup(nameSpace, key)});
        return {};
    }
    return QDBusVariant(lookup(nameSpace, key));
}

QDBusVariant FakePortal::Read(const QString &nameSpace, const QString &key)
{
    ++reads;
    // The old method wraps the value in one more variant.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(lookup(nameSpace, key))));
}

QVariant FakePortal::lookup(const QString &nameSpace, const QString &key)
{
    const auto found = values.constFind(nameSpace + u' ' + key);
    // A missing key gets the NotFound error reply; the returned 0u is not sent, since an error
    // reply has already gone out.
    if (found == values.constEnd()) {
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
            QStringLiteral("Requested setting not found"));
        return 0u;
    }
    return *found;
}

PortalOnBus::PortalOnBus(QDBusConnection connection)
    : bus(std::move(connection))
{
    // registered is true only when both the object and the service name were registered.
    registered = bus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots)
        && bus.registerService(kService);
}

PortalOnBus::~PortalOnBus()
{
    bus.unregisterService(kService);
    bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(bus.name());
}

bool PortalOnBus::announce(const QString &nameSpace, const QString &key, const QVariant &value)
{
    return sendSettingChanged(bus, nameSpace, key, value);
}

bool sendSettingChanged(
    QDBusConnection &bus, const QString &nameSpace, const QString &key, const QVariant &value)
{
    QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    // The signal carries the namespace, the key and the value wrapped in a D-Bus variant.
    message << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
    return bus.send(message);
}

bool roundTrip(QDBusConnection &from, const QString &to)
{
    // Introspect on "/" serves as a harmless call; an empty `to` targets the portal's service
    // name.
    const QDBusMessage call
        = QDBusMessage::createMethodCall(to.isEmpty() ? kService : to, QStringLiteral("/"),
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    QDBusPendingCallWatcher watcher(from.asyncCall(call));
    // An error is an answer too: it came back the same way.
    if (!QTest::qWaitFor([&] { return watcher.isFinished(); }, kWaitMs))
        return false;
    // Runs the work that messages received before the answer queued, so their effects are visible
    // to the caller.
    runQueuedWork();
    return true;
}

} // namespace tarnu::test
