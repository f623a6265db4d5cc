// The one way a screen sends a write whose result it does not read: run it to its end, even when
// the screen that started it goes away, and turn a failure into the failure toast.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "TarnuCore/BackendArgs.h"

#include <QString>

#include <functional>

namespace tarnu {

// One mutation without a result: its name and its arguments.
struct Mutation {
    QString name;
    Args args;
    bool operator==(const Mutation &) const = default;
};

struct WriteOptions {
    // A required write fails at once without a connection (the toast shows, `failed` runs, nothing
    // is sent): for writes whose effect the screen shows or announces, so that nothing claims to be
    // done that was never sent. Any other write without a connection sends nothing and says
    // nothing.
    bool required = false;
    // The copy key of the failure toast; empty shows none (a quick write whose failure is of no
    // consequence).
    QString failureKey = QStringLiteral("mac.failed");
    // Runs after the server accepted the write.
    std::function<void()> done {};
    // Runs after a failure, once the toast is on show.
    std::function<void()> failed {};
};

// Sends `mutation` on the bundle's backend. Returns at once: false when nothing was sent for want
// of a connection, true when the write is on its way. A write still unanswered when the user signs
// out or the sign-in ends fails then (Backend::failUnanswered). The callbacks must check themselves
// that what they touch still exists.
bool write(const Objects &objects, Mutation mutation, WriteOptions options = {});

// Whether the bundle's backend has a client to send through.
bool connected(const Objects &objects);

// The failure toast (`key` in the language of this moment), for a write the screen could not even
// start.
void showWriteFailed(const Objects &objects, const QString &key = QStringLiteral("mac.failed"));

} // namespace tarnu
