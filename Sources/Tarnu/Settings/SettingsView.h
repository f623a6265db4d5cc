// The settings window's content: the title, the account (while signed in), the language and
// theme, the update settings and the links to the terms and privacy pages.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Tarnu/Base/Opener.h"
#include "Tarnu/Live/Objects.h"

class QVBoxLayout;

namespace tarnu {

class Avatar;
class LinkRow;
class Prefs;
class Segmented;
class Session;
class SettingsSection;
class TarnuButton;
class TarnuSwitch;
class TextLink;
class Txt;
class Updates;

class SettingsView final : public QWidget {
    Q_OBJECT
public:
    // `updates` are the update checks the window shows and sets; `site` is the product web site
    // (the build's when empty); `openUrl` opens the manage-account page (the opener's own door
    // when unset; the footer's text links open theirs through the opener itself).
    SettingsView(const Objects &objects, Updates &updates, QUrl site = {}, UrlOpener openUrl = {},
        QWidget *parent = nullptr);

    static constexpr int kWidth = 520;

    // The parts, for the window and tests.
    Txt *title() const { return m_title; }
    SettingsSection *accountSection() const { return m_account; }
    SettingsSection *appearanceSection() const { return m_appearance; }
    SettingsSection *updatesSection() const { return m_updates; }
    Avatar *avatar() const { return m_avatar; }
    Txt *nameLine() const { return m_name; }
    Txt *emailLine() const { return m_email; }
    TarnuButton *signOutButton() const { return m_signOut; }
    LinkRow *manageAccount() const { return m_manage; }
    Segmented *language() const { return m_language; }
    Segmented *theme() const { return m_theme; }
    TarnuSwitch *automaticChecks() const { return m_automatic; }
    Txt *versionLine() const { return m_version; }
    TarnuButton *checkButton() const { return m_check; }
    // Why the check button is off, while it is; hidden otherwise.
    Txt *checkReason() const { return m_checkReason; }
    TextLink *termsLink() const { return m_terms; }
    TextLink *privacyLink() const { return m_privacy; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void applyTint();
    void retitle();
    void refreshAccount();
    void refreshUpdates();

    Objects m_objects;
    Updates &m_updateChecks;
    QUrl m_site;
    UrlOpener m_openUrl;
    Txt *m_title = nullptr;
    SettingsSection *m_account = nullptr;
    Avatar *m_avatar = nullptr;
    Txt *m_name = nullptr;
    Txt *m_email = nullptr;
    TarnuButton *m_signOut = nullptr;
    LinkRow *m_manage = nullptr;
    SettingsSection *m_appearance = nullptr;
    Txt *m_languageLabel = nullptr;
    Segmented *m_language = nullptr;
    Txt *m_themeLabel = nullptr;
    Segmented *m_theme = nullptr;
    SettingsSection *m_updates = nullptr;
    TarnuSwitch *m_automatic = nullptr;
    Txt *m_automaticLabel = nullptr;
    Txt *m_version = nullptr;
    TarnuButton *m_check = nullptr;
    Txt *m_checkReason = nullptr;
    TextLink *m_terms = nullptr;
    TextLink *m_privacy = nullptr;
};

} // namespace tarnu
