// The navigation state of the main window, and the links that move it.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

#include "Tarnu/Chrome/SidebarState.h"
#include "Tarnu/Navigation/Destination.h"

namespace tarnu {

// The navigation state. One instance for the run; main thread only.
// Every write through a setter notifies its observers, even of an equal value; `go` is careful not
// to write an unchanged selection.
class Router final : public SidebarState {
    Q_OBJECT
public:
    struct CurrentSpace {
        QString id;
        bool canEdit = false;
        friend bool operator==(const CurrentSpace &, const CurrentSpace &) = default;
    };

    Q_PROPERTY(
        std::optional<tarnu::Destination> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(std::optional<QString> focusIdea READ focusIdea WRITE setFocusIdea NOTIFY focusIdeaChanged)
    Q_PROPERTY(std::optional<tarnu::Modal> modal READ modal WRITE setModal NOTIFY modalChanged)
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible WRITE setSidebarVisible NOTIFY sidebarVisibleChanged)
    Q_PROPERTY(tarnu::Pane pane READ pane WRITE setPane NOTIFY paneChanged)
    Q_PROPERTY(std::optional<tarnu::Router::CurrentSpace> current READ current WRITE setCurrent NOTIFY
            currentChanged)

    static Router *shared();

    // A fresh router in its initial state; the application uses `shared()`, tests their own.
    explicit Router(QObject *parent = nullptr);

    const std::optional<Destination> &selection() const { return m_selection; }
    void setSelection(const std::optional<Destination> &selection);
    const std::optional<QString> &focusIdea() const { return m_focusIdea; }
    // The block of that idea to show and give the keyboard (a found comment, a mention), if any;
    // it always comes with the idea, and setting the idea alone clears it.
    const std::optional<QString> &focusBlock() const { return m_focusBlock; }
    void setFocusIdea(
        const std::optional<QString> &ideaId, const std::optional<QString> &blockId = std::nullopt);
    const std::optional<Modal> &modal() const { return m_modal; }
    void setModal(const std::optional<Modal> &modal);
    Pane pane() const { return m_pane; }
    void setPane(Pane pane);
    const std::optional<CurrentSpace> &current() const { return m_current; }
    void setCurrent(const std::optional<CurrentSpace> &current);

    // Selects the destination, moves the arrow keys to the column that suits it and tells
    // `wentTo` (the application brings its main window forward on it).
    void go(const Destination &destination);
    // Navigates by an in-app path; a text that is not a URL reference is ignored.
    void openPath(const QString &text);
    // A URL of the application's scheme: a new-space request or an in-app path. A sign-in
    // callback is not the router's: it is ignored here (see Links.h, which hands it to the
    // session).
    void open(const QUrl &url);
    // Back to today with no focus, sheet or current space, so that the next user of this run never
    // lands in the previous user's space. Brings no window forward.
    void resetForSignOut();

Q_SIGNALS:
    void selectionChanged();
    void focusIdeaChanged();
    void modalChanged();
    void paneChanged();
    void currentChanged();
    // At the end of every `go`, whether or not the selection changed.
    void wentTo(const tarnu::Destination &destination);

private:
    std::optional<Destination> m_selection = Destination::today();
    std::optional<QString> m_focusIdea;
    std::optional<QString> m_focusBlock;
    std::optional<Modal> m_modal;
    Pane m_pane = Pane::sidebar;
    std::optional<CurrentSpace> m_current;
};

} // namespace tarnu
