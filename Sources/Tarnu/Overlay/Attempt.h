// How the client starts a write: run it to its end, whoever started it, and turn any failure into
// the failure toast.
#pragma once

#include <qcoro/qcorotask.h>

namespace tarnu {

// Runs `work` (already started, as every QCoro task is) to its end on the main thread, even
// when the view that started it goes away. If it throws, whatever the error, the toast
// "mac.failed" is shown in the language of that moment; the error itself is dropped, nothing is
// logged or retried. Returns at once.
void attempt(QCoro::Task<> work);

template<typename T> void attempt(QCoro::Task<T> work)
{
    attempt([](QCoro::Task<T> task) -> QCoro::Task<> { co_await std::move(task); }(std::move(work)));
}

} // namespace tarnu
