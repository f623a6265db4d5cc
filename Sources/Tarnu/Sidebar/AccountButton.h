// The account button at the foot of the sidebar: the signed-in user's avatar and name with an
// up-down chevron; a click opens the account menu (settings, search, theme, language, the
// account page on the web, sign-out).
#pragma once

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "Tarnu/Sidebar/SidebarButton.h"
#include "TarnuCore/JSON/JSON.h"

#include <optional>

namespace tarnu {

class Avatar;
class Prefs;
class Router;
class MenuController;
class Session;

class AccountButton : public SidebarButton, public Accessible::Described {
    Q_OBJECT

public:
    // The menu opens on `menus`.
    AccountButton(Required<Session> session, Required<Router> router, Required<Prefs> prefs,
        Required<MenuController> menus, QWidget *parent = nullptr);

    // The account menu as it stands now: titles in the current language, check marks from the
    // current preferences.
    MenuItems items() const;
    // Opens the menu against the button, at least kMenuWidth wide.
    void openMenu();

    // What the label shows of a user record: "name" when it is a string, else the empty text;
    // the picture is "customAvatarUrl" when it is a string (even empty), else "imageUrl" when it
    // is a string, else none.
    static QString name(const JSON &me);
    static std::optional<QString> avatarUrl(const JSON &me);

    Avatar *avatar() const { return m_avatar; }

    static constexpr double kMenuWidth = 216;
    static constexpr int kHeight = 32;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A button named by the user that opens a menu.
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void addAccessibleState(QAccessible::State &state) const override { state.hasPopup = true; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    void refresh();
    void placeAvatar();

    Required<Session> m_session;
    Required<Router> m_router;
    Required<Prefs> m_prefs;
    Required<MenuController> m_menus;
    Avatar *m_avatar = nullptr;
};

} // namespace tarnu
