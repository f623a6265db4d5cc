// Asynchronous building blocks shared by the whole app: starting a task nobody awaits, and a
// one-shot result that a coroutine can await while other code completes it later.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tarnu {

// Runs `task` to its end without anyone awaiting it; a failure is swallowed. A discarded
// QCoro task already runs to completion, but an exception thrown in it would vanish silently
// inside the library; this keeps that explicit and in one place. The coroutine is a captureless
// lambda that takes the task by value, so nothing it refers to can dangle after a suspension.
namespace detail {
// Resumes `waiter` on a later turn of the main event loop, in the order of the calls; at once
// when there is no application object. Resumes still waiting when the application object is
// destroyed run then, so that no awaiting coroutine is left suspended (and its frame lost) because
// the loop did not turn again.
void resumeLater(std::coroutine_handle<> waiter);
} // namespace detail

template<typename T> void fireAndForget(QCoro::Task<T> task)
{
    [](QCoro::Task<T> running) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (...) {
        }
    }(std::move(task));
}

// A result that arrives later: one side calls resolve() or fail() once, coroutines co_await it.
// Copies share one state. A coroutine that is waiting when the result arrives is resumed on the
// next turn of the main event loop, never inside resolve()/fail(): the completing code (a
// socket handler, a destructor) therefore never runs the awaiting code in its own stack.
// Every Completion that someone awaits must be completed eventually, or the awaiting
// coroutine's frame stays suspended forever.
template<typename T = void> class Completion {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::variant<std::monostate, Stored, std::exception_ptr> result;
        std::vector<std::coroutine_handle<>> waiters;
        bool done = false;
    };

public:
    Completion()
        : m_state(std::make_shared<State>())
    {
    }

    bool isDone() const { return m_state->done; }

    template<typename U = T>
    requires(!std::is_void_v<U>) void resolve(U value)
    {
        finish([&](State &s) { s.result.template emplace<1>(std::move(value)); });
    }

    template<typename U = T>
    requires std::is_void_v<U>
    void resolve()
    {
        finish([](State &s) { s.result.template emplace<1>(); });
    }

    void fail(std::exception_ptr error)
    {
        finish([&](State &s) { s.result.template emplace<2>(std::move(error)); });
    }

    template<typename E> void fail(E error) { fail(std::make_exception_ptr(std::move(error))); }

    auto operator co_await() const noexcept
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->done; }
            void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
            T await_resume()
            {
                if (auto *error = std::get_if<2>(&state->result))
                    std::rethrow_exception(*error);
                // A copy: every awaiter gets the same result.
                if constexpr (!std::is_void_v<T>)
                    return std::get<1>(state->result);
            }
        };
        return Awaiter {m_state};
    }

private:
    template<typename Fill> void finish(Fill &&fill)
    {
        if (m_state->done)
            return;
        fill(*m_state);
        m_state->done = true;
        for (const auto waiter : std::exchange(m_state->waiters, {}))
            detail::resumeLater(waiter);
    }

    std::shared_ptr<State> m_state;
};

} // namespace tarnu
