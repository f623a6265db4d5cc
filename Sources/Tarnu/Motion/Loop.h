// A looping effect (the waiting pulse, skeleton breathing): a value going from `from` to `to`
// and back forever along a curve, after an optional delay. It stands still at `rest` while
// motion is reduced, and starts or stops at once when that setting changes.
#pragma once

#include "Tarnu/Motion/Animation.h"
#include "Tarnu/Motion/Easing.h"

namespace tarnu {

class Loop final : public Animation {
public:
    struct Spec {
        double from = 0;
        double to = 1;
        double halfPeriod = 1; // seconds from `from` to `to`
        Ease curve = Ease::InOut;
        double delay = 0; // seconds at `from` before the first swing
        double rest = 1; // the still value while motion is reduced
    };

    explicit Loop(Spec spec);
    ~Loop() override;

    double value() const { return m_value; }
    const Spec &spec() const { return m_spec; }
    // Wanted: the owner is shown. Running: the driver moves it (wanted and motion not reduced).
    bool wanted() const { return m_wanted; }

    // On show: starts the swing, or holds `rest` while motion is reduced.
    void start();
    // On hide: stops and returns to `from`, ready to start over.
    void stop();

protected:
    bool step(double now) override;

private:
    friend class Motion;
    void reduceMotionChanged();

    Spec m_spec;
    double m_value;
    double m_startTime = 0;
    bool m_wanted = false;
};

} // namespace tarnu
