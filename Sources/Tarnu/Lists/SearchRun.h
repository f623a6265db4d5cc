// The search page's debounced query: a change of the effective query waits 0.16 s, and only a
// query that stayed the same that long is sent. One wait at a time; a new query replaces the
// subscription, and the results on show stay until the new ones arrive.
#pragma once

#include "TarnuCore/Async.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tarnu {

class Clock;
class Backend;
class Live;

class SearchRun final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDelay {160};

    // Waits on the system's monotonic clock unless a clock is given (tests step their own).
    SearchRun(Backend *backend, std::shared_ptr<Clock> clock = nullptr, QObject *parent = nullptr);
    ~SearchRun() override;

    // The results, kept for the run's whole life: no value until the first answer.
    Live *results() const { return m_results; }

    // Follows the field's text. Only a change of the effective query restarts the wait.
    void setQuery(const QString &typed);
    // The effective query of the text last given.
    const QString &effective() const { return m_effective; }
    // At least two characters: the results area shows.
    bool active() const;
    bool waiting() const { return m_wait.has_value(); }

private:
    static QCoro::Task<> debounce(
        QPointer<SearchRun> self, quint64 generation, QString query, Completion<> wait);
    void cancel();

    std::shared_ptr<Clock> m_clock;
    Live *m_results;
    std::optional<QString> m_key;
    QString m_effective;
    std::optional<Completion<>> m_wait;
    quint64 m_generation = 0;
};

} // namespace tarnu
