// A private session bus and a fake XDG desktop portal on it, for the desktop-settings suites.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>

#include <utility>

namespace tarnu::test {

// A dbus-daemon of its own for the life of the object. `address` is empty when none could start.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    const QString &address() const { return m_address; }
    // A new connection to the bus, named after `purpose` and a running number.
    QDBusConnection connect(const QString &purpose);

private:
    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;
};

// The Settings interface of the portal, with the methods of both versions.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QHash<QString, QVariant> values; // "namespace key" -> value
    bool hasReadOne = true;
    bool holdReplies = false; // reads are answered only by `answerHeldReads`
    int reads = 0;
    QList<std::pair<QDBusMessage, QVariant>> held;

    void set(const QString &nameSpace, const QString &key, const QVariant &value);
    void answerHeldReads(QDBusConnection &bus);

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key);
    QDBusVariant Read(const QString &nameSpace, const QString &key);

private:
    QVariant lookup(const QString &nameSpace, const QString &key);
};

// The fake portal owning the portal's name on its own connection for as long as it lives.
struct PortalOnBus {
    QDBusConnection bus;
    FakePortal portal;
    bool registered = false;

    explicit PortalOnBus(QDBusConnection connection);
    ~PortalOnBus();

    // Announces a changed setting, as the portal does.
    bool announce(const QString &nameSpace, const QString &key, const QVariant &value);
};

// Sends the portal's change signal from any connection (the real portal, or an impostor).
bool sendSettingChanged(
    QDBusConnection &bus, const QString &nameSpace, const QString &key, const QVariant &value);

// Asks `to` (a name on the bus; the portal's by default) something from `from` and waits for the
// answer. The bus keeps each sender's messages in order, so what either side sent the other
// before (a change, the answer to a read) has then arrived, and has been handled once the queued
// work has run. False when no answer (not even an error) came.
bool roundTrip(QDBusConnection &from, const QString &to = {});

} // namespace tarnu::test
