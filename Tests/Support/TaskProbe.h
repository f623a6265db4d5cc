// Watches a task from a test without blocking: whether it has finished, with what result or
// error. Use with QTRY_VERIFY(probe.isDone()) when the task resumes on a later turn.
//
//     TaskProbe<JSON> call(backend.call<JSON>("users:ensureUser", {}));
//     fake->resolveNext(JSON::object({{"_id", "u1"}}));
//     QTRY_VERIFY(call.isDone());
//     QCOMPARE(call.value()->id(), "u1");
#pragma once

#include "Platform/BackendClient.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace tarnu {

template<typename T = void> class TaskProbe {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct State {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
    };

public:
    explicit TaskProbe(QCoro::Task<T> task)
        : m_state(std::make_shared<State>())
    {
        [](QCoro::Task<T> running, std::shared_ptr<State> state) -> QCoro::Task<> {
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await running;
                    state->value.emplace();
                } else {
                    state->value.emplace(co_await running);
                }
            } catch (...) {
                state->error = std::current_exception();
            }
            state->done = true;
        }(std::move(task), m_state);
    }

    bool isDone() const { return m_state->done; }
    bool succeeded() const { return m_state->done && !m_state->error; }
    bool failed() const { return m_state->done && m_state->error; }
    const std::optional<Stored> &value() const { return m_state->value; }
    std::exception_ptr error() const { return m_state->error; }

    // The error when it is a BackendError.
    std::optional<BackendError> backendError() const
    {
        if (!m_state->error)
            return std::nullopt;
        try {
            std::rethrow_exception(m_state->error);
        } catch (const BackendError &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace tarnu
