// The desktop keyring's stand-in for tests: one secret in memory, shared by every client given the
// same store (so a "restart" finds what the previous run wrote), and a switch that makes it behave
// like a keyring that cannot be reached.
#pragma once

#include "Platform/Keychain.h"

#include <QList>

#include <optional>

namespace tarnu {

class MemoryCredentialStore final : public CredentialStore {
public:
    QCoro::Task<ReadResult> read() override
    {
        ++reads;
        if (unavailable)
            co_return ReadResult {Status::Unavailable, {}};
        if (!secret)
            co_return ReadResult {Status::NotFound, {}};
        co_return ReadResult {Status::Ok, *secret};
    }
    QCoro::Task<Status> write(QByteArray value) override
    {
        if (unavailable)
            co_return Status::Unavailable;
        secret = value;
        history.append(value);
        co_return Status::Ok;
    }
    QCoro::Task<Status> remove() override
    {
        if (unavailable)
            co_return Status::Unavailable;
        secret.reset();
        history.append(QByteArray());
        co_return Status::Ok;
    }

    std::optional<QByteArray> secret;
    bool unavailable = false;
    int reads = 0;
    // Every write, and an empty entry for every removal, in order.
    QList<QByteArray> history;
};

} // namespace tarnu
