// A two-way link to a value the caller owns: a control reads the value when it needs it and
// writes the user's changes back through it.
#pragma once

#include <functional>

namespace tarnu {

template<class T> struct Binding {
    std::function<T()> get;
    std::function<void(const T &)> set;

    // A binding to a variable that outlives the control.
    static Binding to(T *value)
    {
        return {[value] { return *value; }, [value](const T &v) { *value = v; }};
    }
};

} // namespace tarnu
