// What the client's prompt windows (a card of their own asking one question) are made of: one
// message, a row of buttons at the trailing end, and the answer handed on once.
#pragma once

#include <functional>
#include <utility>

class QHBoxLayout;
class QWidget;

namespace tarnu {

class Txt;

struct PromptParts {
    // The card's content: the message alone.
    QWidget *content;
    Txt *text;
    // The card's footer: the buttons go into `buttons`.
    QWidget *footer;
    QHBoxLayout *buttons;

    static PromptParts make();
};

// Hands the user's answer on once: the first answer wins, and the window closing after it adds
// none.
template<typename Choice> class OnceAnswer {
public:
    explicit OnceAnswer(std::function<void(Choice)> done)
        : m_done(std::move(done))
    {
    }

    void operator()(Choice choice)
    {
        if (!m_done)
            return;
        auto done = std::move(m_done);
        m_done = nullptr;
        done(choice);
    }

private:
    std::function<void(Choice)> m_done;
};

} // namespace tarnu
