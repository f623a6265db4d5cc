// Asked on quitting while writes are still on their way to the server: says how many have not been
// sent and what the user typed into them, and lets the user wait for them or quit anyway. A window
// of its own in the client's dialog look, in the language of this moment; Escape, the close button
// and closing the window all wait.
#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "Tarnu/Chrome/PromptParts.h"
#include "Tarnu/Session/Drafts.h"

namespace tarnu {

class Dialog;
class Prefs;
class TarnuButton;
class Txt;

class UnsentPrompt final : public QWidget {
    Q_OBJECT
public:
    enum class Choice { wait, quitAnyway };

    static constexpr int kWidth = 420;
    // How many typed texts the message quotes, and how much of each.
    static constexpr int kQuoted = 3;
    static constexpr int kQuoteLength = 80;

    // `count` writes are unanswered, carrying `typed` (the drafts of those that carry text).
    // `done` is called once with the user's answer.
    UnsentPrompt(
        int count, const QList<Drafts::Draft> &typed, Prefs *prefs, std::function<void(Choice)> done);
    ~UnsentPrompt() override;

    // The message's text in `prefs`' language.
    static QString message(int count, const QList<Drafts::Draft> &typed, Prefs *prefs);
    // Shows what is unanswered now, keeping the window where it is.
    void setUnsent(int count, const QList<Drafts::Draft> &typed);
    int count() const { return m_count; }

    Dialog *dialog() const { return m_dialog; }
    Txt *textView() const { return m_text; }
    TarnuButton *waitButton() const { return m_wait; }
    TarnuButton *quitButton() const { return m_quit; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void retranslate();
    // Tells the answer and closes the window.
    void answer(Choice choice);

    Prefs *m_prefs;
    int m_count;
    QList<Drafts::Draft> m_typed;
    OnceAnswer<Choice> m_done; // tells the answer, once
    Dialog *m_dialog = nullptr;
    Txt *m_text = nullptr;
    TarnuButton *m_wait = nullptr;
    TarnuButton *m_quit = nullptr;
};

} // namespace tarnu
