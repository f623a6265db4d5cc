// How a text field's keyboard focus is tied to its caller: to a Bool focus state, to a shared
// numbered focus state (several fields, each with its own number, at most one focused), or to
// the field's own state.
#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

namespace tarnu {

// A caller's Bool focus state. Writing true focuses the field tied to it; the field writes true
// when it gains the keyboard and false when it loses it.
class FocusFlag final : public QObject {
    Q_OBJECT
public:
    // Starts unfocused.
    explicit FocusFlag(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    bool value() const { return m_value; }
    void setValue(bool value)
    {
        if (m_value == value)
            return;
        m_value = value;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    bool m_value = false;
};

// A caller's focus state shared by numbered fields: the number of the focused field, or none.
class FocusNumber final : public QObject {
    Q_OBJECT
public:
    explicit FocusNumber(std::optional<int> value = std::nullopt, QObject *parent = nullptr)
        : QObject(parent)
        , m_value(value)
    {
    }
    std::optional<int> value() const { return m_value; }
    void setValue(std::optional<int> value)
    {
        if (m_value == value)
            return;
        m_value = value;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    std::optional<int> m_value;
};

class FocusLink {
public:
    // The three ties, in this order; `bool` is spelled out as `boolean`.
    enum class Kind { boolean, value, none };

    static FocusLink toBool(FocusFlag *flag) { return FocusLink(Kind::boolean, flag, nullptr, 0); }
    static FocusLink toValue(FocusNumber *state, int number)
    {
        return FocusLink(Kind::value, nullptr, state, number);
    }
    static FocusLink none() { return FocusLink(Kind::none, nullptr, nullptr, 0); }

    Kind kind() const { return m_kind; }
    FocusFlag *flag() const { return m_flag; }
    FocusNumber *state() const { return m_state; }
    int number() const { return m_number; }

private:
    FocusLink(Kind kind, FocusFlag *flag, FocusNumber *state, int number)
        : m_kind(kind)
        , m_flag(flag)
        , m_state(state)
        , m_number(number)
    {
    }

    Kind m_kind;
    QPointer<FocusFlag> m_flag;
    QPointer<FocusNumber> m_state;
    int m_number;
};

} // namespace tarnu
