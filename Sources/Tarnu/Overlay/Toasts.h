// The one toast of the client: a short message at the bottom of the main window that ends after
// five seconds and may carry one action (undo). A new toast replaces the current one at once.
#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace tarnu {

class Toasts final : public QObject {
    Q_OBJECT

public:
    // What a toast shows. Two items are the same toast when their ids are equal.
    struct Item {
        QUuid id;
        QString message;
        std::optional<QString> actionLabel;
        friend bool operator==(const Item &a, const Item &b) { return a.id == b.id; }
    };

    struct Action {
        QString label;
        std::function<void()> run;
    };

    static constexpr double kLifetime = 5.0; // seconds

    static Toasts *shared();
    // Toasts of their own (tests); the application's windows show the one above.
    explicit Toasts(QObject *parent = nullptr);

    const std::optional<Item> &current() const { return m_current; }
    // The shown toast carries an action (the main window's Ctrl+Z takes it only then).
    bool hasAction() const { return m_current && m_current->actionLabel.has_value(); }

    // Shows a toast. The toast shown now, if any, ends first as if it had expired.
    // `onExpire` runs when the toast ends without its action being taken (expiry or replacement).
    void show(const QString &message, std::optional<Action> action = std::nullopt,
        std::function<void()> onExpire = {});

    // Takes the current toast's action: ends the toast, then runs the action (which may show a
    // toast of its own). Without an action it only ends the toast.
    void runAction();

Q_SIGNALS:
    // Emitted on every set of `current`, a replacement included.
    void currentChanged();

private:
    void finish(bool expired);

    std::optional<Item> m_current;
    std::function<void()> m_action;
    std::function<void()> m_expire;
    quint64 m_timer = 0;
};

} // namespace tarnu
