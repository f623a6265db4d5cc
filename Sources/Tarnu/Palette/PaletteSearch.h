// The palette's live search: "search:query" for the trimmed query, asked only once the query has
// stayed the same for 140 ms and holds at least 2 characters. The older results stay on show
// while the newer ones load.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "TarnuCore/Async.h"

namespace tarnu {

class Clock;
class Backend;
class Live;

class PaletteSearch final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDelay {140};
    static constexpr double kLimit = 12;

    // Waits on the system's monotonic clock unless a clock is given (tests step their own).
    PaletteSearch(Backend *backend, std::shared_ptr<Clock> clock = nullptr, QObject *parent = nullptr);
    // Ends a wait in progress and, with the holder, the subscription.
    ~PaletteSearch() override;

    // The results: no value until the first answer, then the latest one, kept across queries.
    Live *results() const { return m_results; }

    void setClock(std::shared_ptr<Clock> clock);

    // Follows the query as typed. Only a change of the trimmed text restarts the wait; a query
    // shorter than 2 characters asks nothing and leaves the holder as it is.
    void setQuery(const QString &query);
    // The trimmed query the search is keyed by.
    const std::optional<QString> &key() const { return m_key; }
    // A wait is in progress.
    bool waiting() const { return m_wait.has_value(); }

private:
    static QCoro::Task<> debounce(
        QPointer<PaletteSearch> self, quint64 generation, QString query, Completion<> wait);
    void cancel();

    std::shared_ptr<Clock> m_clock;
    Live *m_results;
    std::optional<QString> m_key;
    std::optional<Completion<>> m_wait;
    quint64 m_generation = 0;
};

} // namespace tarnu
