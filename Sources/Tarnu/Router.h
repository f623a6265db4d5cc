// Navigation state of the main window, the commands for the open space, and the links that move them.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

#include "Tarnu/Chrome/SidebarState.h"

namespace tarnu {

// The kind of block the add-block sheet creates. Its raw text is the case name and the block's
// "type" on the server; `highlight` is the decision block.
enum class NewBlockKind { poll, checklist, highlight, link };

// The kind's identity: "poll", "checklist", "highlight" or "link".
QString rawValue(NewBlockKind kind);
// Only those four texts, written exactly so, name a kind.
std::optional<NewBlockKind> newBlockKindFromRaw(const QString &raw);
// The symbol of the kind's menu item and sheet header ("chart.bar", "checklist", "seal", "link").
QString symbolName(NewBlockKind kind);
// The copy key of the kind's name ("ui.inserter.poll" …).
QString titleKey(NewBlockKind kind);
// Every kind, in case order.
const QList<NewBlockKind> &allNewBlockKinds();
inline size_t qHash(NewBlockKind kind, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(kind), seed);
}

// What the main window shows.
class Destination {
public:
    enum class Kind { today, inbox, actions, search, space };

    Destination() = default; // today
    static Destination today() { return Destination(Kind::today); }
    static Destination inbox() { return Destination(Kind::inbox); }
    static Destination actions() { return Destination(Kind::actions); }
    static Destination search() { return Destination(Kind::search); }
    static Destination space(const QString &id) { return Destination(Kind::space, id); }

    Kind kind() const { return m_kind; }
    bool isSpace() const { return m_kind == Kind::space; }
    // The space id; empty for every other kind.
    const QString &spaceId() const { return m_spaceId; }

    friend bool operator==(const Destination &, const Destination &) = default;

private:
    explicit Destination(Kind kind, QString id = {})
        : m_kind(kind)
        , m_spaceId(std::move(id))
    {
    }
    Kind m_kind = Kind::today;
    QString m_spaceId;
};

size_t qHash(const Destination &destination, size_t seed = 0) noexcept;

// The sheet shown over the main window.
class Modal {
public:
    enum class Kind { addBlock, newSpace, palette };

    static Modal addBlock(NewBlockKind kind, const QString &ideaId)
    {
        return Modal(Kind::addBlock, kind, ideaId);
    }
    static Modal newSpace() { return Modal(Kind::newSpace); }
    static Modal palette() { return Modal(Kind::palette); }

    Kind kind() const { return m_kind; }
    // The block kind and idea of an add-block sheet; poll and empty for the other sheets.
    NewBlockKind blockKind() const { return m_blockKind; }
    const QString &ideaId() const { return m_ideaId; }

    friend bool operator==(const Modal &, const Modal &) = default;

private:
    explicit Modal(Kind kind, NewBlockKind blockKind = NewBlockKind::poll, QString ideaId = {})
        : m_kind(kind)
        , m_blockKind(blockKind)
        , m_ideaId(std::move(ideaId))
    {
    }
    Kind m_kind;
    NewBlockKind m_blockKind;
    QString m_ideaId;
};

// The column of the main window that receives the arrow keys.
enum class Pane { sidebar, ideas, content };

// A command for the open space's idea list.
enum class SpaceCommand { newIdea, nextIdea, previousIdea, moveUp, moveDown, deleteIdea };

inline size_t qHash(Pane pane, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(pane), seed);
}
inline size_t qHash(SpaceCommand command, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(command), seed);
}

// What an in-app path asks for.
struct PathRoute {
    Destination destination;
    // Paths into a space always write `focusIdea` (nil when the path names no idea) before going
    // there, so an earlier focus does not leak into the new space; other paths leave it alone.
    bool writesFocus = false;
    std::optional<QString> focusIdea;

    friend bool operator==(const PathRoute &, const PathRoute &) = default;
};

// Resolves an in-app path with an optional query ("/spaces/a/ideas/b", "/inbox", "/spaces/a?idea=b").
// Returns nothing when the text is not a URL reference, in which case nothing should happen.
std::optional<PathRoute> routeForPath(const QString &text);

// What a URL of the application's scheme asks for.
struct UrlRoute {
    enum class Kind { authCallback, newSpace, path };
    Kind kind = Kind::path;
    // For `path`: the in-app path, followed by "?" and the query text when the URL has a query.
    QString path;

    friend bool operator==(const UrlRoute &, const UrlRoute &) = default;
};

UrlRoute routeForUrl(const QUrl &url);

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
    void setFocusIdea(const std::optional<QString> &ideaId);
    const std::optional<Modal> &modal() const { return m_modal; }
    void setModal(const std::optional<Modal> &modal);
    Pane pane() const { return m_pane; }
    void setPane(Pane pane);
    const std::optional<CurrentSpace> &current() const { return m_current; }
    void setCurrent(const std::optional<CurrentSpace> &current);

    // Selects the destination, moves the arrow keys to the column that suits it and brings the
    // main window forward.
    void go(const Destination &destination);
    // Navigates by an in-app path; a text that is not a URL reference is ignored.
    void openPath(const QString &text);
    // A URL of the application's scheme: a sign-in callback (handed to `authCallbackReceived`
    // only), a new-space request, or an in-app path.
    void open(const QUrl &url);
    // Activates the application and fronts the main window (object name "main", else the window
    // titled "Tarnu"). Does nothing when the main window is not open.
    void bringForward();
    // Sends a command to the open space; delivered synchronously to the receivers connected now.
    void send(SpaceCommand command);
    // Back to today with no focus, sheet or current space, so that the next user of this run never
    // lands in the previous user's space. Brings no window forward.
    void resetForSignOut();

Q_SIGNALS:
    void selectionChanged();
    void focusIdeaChanged();
    void modalChanged();
    void paneChanged();
    void currentChanged();
    // The stream of commands for the open space; nothing is replayed to later receivers.
    void commands(tarnu::SpaceCommand command);
    // A URL with the host "auth": only the session may act on it.
    void authCallbackReceived(const QUrl &url);

private:
    std::optional<Destination> m_selection = Destination::today();
    std::optional<QString> m_focusIdea;
    std::optional<Modal> m_modal;
    Pane m_pane = Pane::sidebar;
    std::optional<CurrentSpace> m_current;
};

} // namespace tarnu

Q_DECLARE_METATYPE(tarnu::SpaceCommand)
