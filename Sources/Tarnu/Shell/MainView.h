// The main window's layout once the user is signed in: the sidebar column with its split handle,
// the content column with the selected destination, and over both the modal host and the toast.
// It owns the window's arrow keys, Ctrl+Z for the toast's action and Ctrl+Backspace for deleting
// the selected idea.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Animate.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Navigation/Router.h"

class QKeyEvent;
class QVBoxLayout;

namespace tarnu {

class CrossFade;
class Hub;
class ModalHost;
class Prefs;
class Session;
class SplitHandle;
class SidebarColumn;
class ToastOverlay;
class Toasts;
class TopBar;

class MainView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultSidebarWidth = 236;
    static constexpr double kMinSidebarWidth = 200;
    static constexpr double kMaxSidebarWidth = 320;
    static constexpr auto kSidebarWidthKey = "tarnu.sidebarWidth";

    MainView(QWidget *parent, Objects objects);
    ~MainView() override;

    // The stored sidebar width, kept inside 200…320; a missing or unreadable value gives 236.
    static double storedSidebarWidth();

    // The key handler of the whole view: true when the press was used (it goes no further).
    bool handle(QKeyEvent *event);
    // Moves the sidebar selection `delta` rows (−1 up, +1 down) in the sidebar's keyboard order,
    // clamped at the ends, and gives the arrow keys to the sidebar.
    void stepSidebar(int delta);

    double sidebarWidth() const { return m_sidebarWidth; }
    // The sidebar widget; null while the sidebar is hidden.
    QWidget *sidebar() const;
    QWidget *sidebarColumn() const;
    SplitHandle *splitHandle() const { return m_handle; }
    // The view of the destination shown now.
    QWidget *content() const { return m_content; }
    TopBar *topBar() const { return m_topBar; }
    // The cross-fade of the content column, running while a destination change made with the
    // toggle motion settles.
    CrossFade *contentFade() const { return m_fade; }
    ModalHost *modalHost() const { return m_modalHost; }
    ToastOverlay *toastOverlay() const { return m_toastOverlay; }
    // The objects this view hands to every screen and sheet.
    const Objects &objects() const { return m_objects; }

    // Puts the keyboard where a user starts on the destination shown: a space's idea list at its
    // current row, a page's first control. The view itself, which shows nothing to focus, hands
    // on the keyboard it is given this way.
    void takeKeyboard();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    void showDestination(Animate animated);
    void followSidebarVisibility();
    void layOutSidebar();
    void setSidebarWidth(double width);
    bool textHasKeyboard() const;
    // The keyboard follows the arrow keys to the column they act on now.
    void keyboardToPane(Pane pane);

    Objects m_objects;
    Router *m_router;
    Prefs *m_prefs;
    Hub *m_hub;
    Toasts *m_toasts;

    double m_sidebarWidth;
    SidebarColumn *m_sidebarColumn;
    SplitHandle *m_handle;
    Spring m_sidebarShown;

    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    TopBar *m_topBar;
    QPointer<QWidget> m_content;
    bool m_replacing = false; // the content is being replaced: the view keeps the keyboard it gets
    Destination m_shown;
    CrossFade *m_fade;

    ModalHost *m_modalHost;
    ToastOverlay *m_toastOverlay;
};

} // namespace tarnu
