// A software-update check's message in the client's own dialog look, a card that is a window of
// its own. It blocks no window: the main window keeps taking clicks and keys. A message that comes
// on its own (the automatic check) never takes the keyboard from where the user is typing and
// never covers it: it waits while a sheet is open, then takes a corner of the window clear of the
// field with the keyboard. No key starts anything by itself: the buttons are reached with the
// mouse or with Tab, and Escape dismisses. The window belongs to the client's window in front, so
// that the desktop keeps it above that one (where a window that does not take the keyboard would
// otherwise go under), and it follows the language and the theme while it is open.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "Platform/Updater.h"
#include "Tarnu/Chrome/PromptParts.h"

namespace tarnu {

class Dialog;
class TarnuButton;
class Txt;

class UpdatePromptWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    // How long after it appears an activation counts as the desktop's, not the user's (ms).
    static constexpr int kAppearing = 400;
    // The room between a message that came on its own and the edges of the window it is over.
    static constexpr int kInset = 24;
    // How often a message waiting for a sheet to close looks again (ms), besides each move of the
    // keyboard.
    static constexpr int kRecheck = 500;

    // `done` is called once with the user's answer; closing the window in any way dismisses.
    UpdatePromptWindow(const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done);
    ~UpdatePromptWindow() override;

    // The updater's presenter: shows the message over the window that is in front, and deletes
    // itself once answered.
    static void present(const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done);
    // Where a message of `size` goes over `front` (the screen without one): none while it is to
    // wait (a message that came on its own, while a sheet is open in `front`).
    static std::optional<QRect> placeFor(QWidget *front, QSize size, bool asked);
    // Whether a sheet is open in `front`.
    static bool sheetOpen(QWidget *front);
    // Whether the message waits for a sheet to close before it shows.
    bool waiting() const { return m_waiting; }
    // Whether an activation now still counts as the desktop's and goes back to the window the user
    // was in: from the moment a message that came on its own shows, for kAppearing.
    bool appearing() const { return !m_giveBack.isNull(); }
    // The message as shown now.
    const UpdatePrompt &prompt() const { return m_prompt; }

    Dialog *dialog() const { return m_dialog; }
    Txt *textView() const { return m_text; }
    // Null when the message offers no release, or the release has no notes.
    TarnuButton *downloadButton() const { return m_download; }
    TarnuButton *releaseNotesButton() const { return m_notes; }
    TarnuButton *dismissButton() const { return m_dismiss; }

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    // Answers and closes the window.
    void answer(UpdatePrompt::Choice choice);
    // Shows `prompt`'s texts and direction.
    void tell(const UpdatePrompt &prompt);
    // Shows the message where `placeFor` says, or waits until it may.
    void showWhenFree();

    UpdatePrompt m_prompt;

    OnceAnswer<UpdatePrompt::Choice> m_done; // tells the answer, once
    // The window the user was in when a message came on its own; it keeps the keyboard.
    QPointer<QWidget> m_giveBack;
    bool m_waiting = false;
    Dialog *m_dialog = nullptr;
    Txt *m_text = nullptr;
    TarnuButton *m_download = nullptr;
    TarnuButton *m_notes = nullptr;
    TarnuButton *m_dismiss = nullptr;
};

} // namespace tarnu
