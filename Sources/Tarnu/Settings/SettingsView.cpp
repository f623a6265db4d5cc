/*
 * Builds the settings window as one fixed-width column: an account section shown only while the
 * session is ready, language and theme choices, the automatic-update switch and check button, and
 * footer links to the site's terms and privacy pages. Widgets are created with empty texts, and
 * retitle fills them, running again whenever the copy changes. refreshAccount and refreshUpdates
 * follow the session's and the updater's signals. Controls write to prefs, session or updates, and
 * the view moves its selections from their change signals rather than from its own clicks.
 */
#include "Tarnu/Settings/SettingsView.h"

#include <QShowEvent>

#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Chrome/WindowChrome.h"
#include "Tarnu/Controls/Segmented.h"
#include "Tarnu/Controls/TarnuSwitch.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextLink.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Settings/LinkRow.h"
#include "Tarnu/Settings/SettingsSection.h"
#include "Tarnu/Shared/Links.h"
#include "Tarnu/Updates/Updates.h"
#include "TarnuCore/Async.h"
#include "TarnuCore/Records/Member.h"

namespace tarnu {

namespace {

// A member of the user record, only when it is a text.
QString textOf(const JSON &record, const char *key)
{
    // Gives an empty string both when the key is absent and when it is not text, so callers treat
    // the two cases alike.
    return Records::text(record, key).value_or(QString());
}

QList<Segmented::Option> languageOptions()
{
    // Each language named in itself, whatever the current language.
    return {
        {QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("ar"), QStringLiteral("العربية")}};
}

QList<Segmented::Option> themeOptions(const Copy &copy)
{
    // The labels come from the copy passed in, which is why retitle rebuilds these options
    // whenever the language changes.
    return {{QStringLiteral("system"), copy[u"t.settingsPage.themeSystem"]},
        {QStringLiteral("light"), copy[u"t.settingsPage.themeLight"]},
        {QStringLiteral("dark"), copy[u"t.settingsPage.themeDark"]}};
}

} // namespace

SettingsView::SettingsView(
    const Objects &objects, Updates &updates, QUrl site, UrlOpener openUrl, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_updateChecks(updates)
    , m_site(std::move(site))
    , m_openUrl(std::move(openUrl))
{
    // An empty site falls back to the build's site address, and an empty opener falls back to
    // Opener::openOwn, so the manage link always has an address and a way to open it.
    if (m_site.isEmpty())
        m_site = Config::site();
    if (!m_openUrl)
        m_openUrl = [](const QUrl &url) { Opener::openOwn(url); };
    Prefs *prefs = m_objects.prefs;
    Session *session = m_objects.session;
    const Copy &copy = prefs->copy();

    setObjectName(QStringLiteral("settings"));
    setFixedWidth(kWidth);
    // Paints canvas behind everything, under the desktop's own title bar.
    new WindowChrome(WindowChrome::Frame::desktop, &ColorScheme::canvas, this);
    // Everything inside takes the interactive accent as its tint (selection and links).
    applyTint();
    // Running again on each theme change keeps the palette's highlight and link colours in step
    // with the current colour scheme.
    connect(m_objects.theme, &Theme::changed, this, &SettingsView::applyTint);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 34, 28, 24);
    column->setSpacing(22);
    // The window takes the height of its content; the width is fixed.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Texts start empty here and are filled by retitle at the end of the constructor.
    m_title = new Txt(QString(), Style::titleLg);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_title);

    // Account.
    m_account = new SettingsSection(QString());
    {
        auto *row = new SettingsRow;
        row->content()->setSpacing(12);
        m_avatar = new Avatar(QString(), std::nullopt, {.diameter = 34});
        row->content()->addWidget(m_avatar, 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(0);
        m_name = new Txt(QString(), Style::label);
        m_name->setMaximumLines(1);
        m_email = new Txt(QString(), Style::mutedCaption);
        m_email->setMaximumLines(1);
        lines->addWidget(m_name);
        lines->addWidget(m_email);
        row->content()->addLayout(lines, 1);
        m_signOut = new TarnuButton(QString(), TarnuButton::Kind::soft, TarnuButton::Size::compact);
        // The click does not wait for the sign-out; any change to this section comes back through
        // the session's phaseChanged and meChanged.
        connect(m_signOut, &QAbstractButton::clicked, this, [session] { fireAndForget(session->signOut()); });
        row->content()->addWidget(m_signOut, 0, Qt::AlignVCenter);
        m_account->addRow(row);
        m_account->addRow(new SettingsDivider);
        auto *manageRow = new SettingsRow;
        // The manage address is built once from m_site, so it stays as it was at construction.
        m_manage = new LinkRow(QString(), siteLink(m_site, QStringLiteral("settings")), m_openUrl);
        manageRow->content()->addWidget(m_manage);
        m_account->addRow(manageRow);
    }
    column->addWidget(m_account);

    // Appearance.
    m_appearance = new SettingsSection(QString());
    {
        auto *row = new SettingsRow;
        m_languageLabel = new Txt(QString(), Style::body);
        row->content()->addWidget(m_languageLabel, 1, Qt::AlignVCenter);
        // The control starts on the stored locale; a choice only writes prefs, and localeChanged
        // then moves the selection to whatever prefs holds.
        m_language = new Segmented(languageOptions(), prefs->locale(), Segmented::Size::regular);
        connect(m_language, &Segmented::activated, prefs,
            [prefs](const QVariant &value) { prefs->setLocale(value.toString()); });
        row->content()->addWidget(m_language, 0, Qt::AlignVCenter);
        m_appearance->addRow(row);
        m_appearance->addRow(new SettingsDivider);
        auto *themeRow = new SettingsRow;
        m_themeLabel = new Txt(QString(), Style::body);
        themeRow->content()->addWidget(m_themeLabel, 1, Qt::AlignVCenter);
        m_theme = new Segmented(themeOptions(copy), prefs->theme(), Segmented::Size::regular);
        connect(m_theme, &Segmented::activated, prefs,
            [prefs](const QVariant &value) { prefs->setTheme(value.toString()); });
        themeRow->content()->addWidget(m_theme, 0, Qt::AlignVCenter);
        m_appearance->addRow(themeRow);
    }
    column->addWidget(m_appearance);

    // Updates.
    m_updates = new SettingsSection(QString());
    {
        auto *row = new SettingsRow;
        m_automaticLabel = new Txt(QString(), Style::body);
        m_automatic = new TarnuSwitch(m_automaticLabel);
        // This only seeds the switch; refreshUpdates, run at the end of the constructor and on
        // automaticChanged, then sets it from the updater.
        m_automatic->setChecked(updates.automatic());
        // Only the user's clicks write the setting; the published value comes back through
        // automaticChanged.
        connect(m_automatic, &QAbstractButton::clicked, &updates,
            [&updates](bool on) { updates.setAutomatic(on); });
        row->content()->addWidget(m_automatic, 1, Qt::AlignVCenter);
        m_updates->addRow(row);
        m_updates->addRow(new SettingsDivider);
        auto *versionRow = new SettingsRow;
        // The version, and below it why no check can start now, while none can.
        auto *lines = new QWidget;
        auto *linesColumn = new QVBoxLayout(lines);
        linesColumn->setContentsMargins(0, 0, 0, 0);
        linesColumn->setSpacing(2);
        m_version = new Txt(QString(), Style::mutedBody);
        m_checkReason = new Txt(QString(), Style::mutedCaption);
        linesColumn->addWidget(m_version);
        linesColumn->addWidget(m_checkReason);
        versionRow->content()->addWidget(lines, 1, Qt::AlignVCenter);
        m_check = new TarnuButton(QString(), TarnuButton::Kind::soft, TarnuButton::Size::compact);
        // refreshUpdates also disables this button whenever canCheck is false.
        connect(m_check, &QAbstractButton::clicked, &updates, [&updates] { updates.checkNow(); });
        versionRow->content()->addWidget(m_check, 0, Qt::AlignVCenter);
        m_updates->addRow(versionRow);
    }
    column->addWidget(m_updates);

    // Footer: the two links centred.
    auto *footer = new QHBoxLayout;
    footer->setSpacing(18);
    footer->addStretch(1);
    m_terms = new TextLink(QString(), siteLink(m_site, QStringLiteral("terms")));
    m_privacy = new TextLink(QString(), siteLink(m_site, QStringLiteral("privacy")));
    footer->addWidget(m_terms, 0, Qt::AlignVCenter);
    footer->addWidget(m_privacy, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    column->addLayout(footer);

    // retitle runs on every copy change, so a language switch rewrites every label, name and
    // option text in place.
    connect(prefs, &Prefs::copyChanged, this, &SettingsView::retitle);
    connect(
        prefs, &Prefs::localeChanged, this, [this] { m_language->setSelection(m_objects.prefs->locale()); });
    connect(prefs, &Prefs::themeChanged, this, [this] { m_theme->setSelection(m_objects.prefs->theme()); });
    connect(session, &Session::phaseChanged, this, &SettingsView::refreshAccount);
    connect(session, &Session::meChanged, this, &SettingsView::refreshAccount);
    connect(&updates, &Updates::automaticChanged, this, &SettingsView::refreshUpdates);
    connect(&updates, &Updates::canCheckChanged, this, &SettingsView::refreshUpdates);
    connect(&updates, &Updates::waitingChanged, this, &SettingsView::refreshUpdates);
    // These three calls run once here, so the window has its texts, account details and update
    // state before any signal arrives.
    retitle();
    refreshAccount();
    refreshUpdates();
}

void SettingsView::applyTint()
{
    const QColor tint = Kit::color(&ColorScheme::interactiveAccent);
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, tint);
    // Selected text is drawn in the canvas colour over the accent highlight.
    pal.setColor(QPalette::HighlightedText, Kit::color(&ColorScheme::canvas));
    pal.setColor(QPalette::Link, tint);
    setPalette(pal);
}

void SettingsView::retitle()
{
    const Copy &copy = m_objects.prefs->copy();
    m_title->setText(copy[u"t.settingsPage.title"]);
    m_account->setTitle(copy[u"t.settingsPage.account"]);
    m_signOut->setText(copy[u"t.shell.signOut"]);
    m_manage->setTitle(copy[u"mac.manageAccount"]);
    m_appearance->setTitle(copy[u"t.settingsPage.appearance"]);
    m_languageLabel->setText(copy[u"t.settingsPage.language"]);
    m_themeLabel->setText(copy[u"t.settingsPage.theme"]);
    // Each group of options is named by the label beside it.
    m_language->setAccessibleName(copy[u"t.settingsPage.language"]);
    m_theme->setAccessibleName(copy[u"t.settingsPage.theme"]);
    // The theme options are replaced because their labels come from copy, and the selection is set
    // again from prefs straight after.
    m_theme->setOptions(themeOptions(copy));
    m_theme->setSelection(m_objects.prefs->theme());
    m_updates->setTitle(copy[u"mac.updates"]);
    m_automaticLabel->setText(copy[u"mac.autoUpdate"]);
    m_automatic->setAccessibleName(copy[u"mac.autoUpdate"]);
    m_check->setText(copy[u"mac.checkForUpdates"]);
    // refreshUpdates runs here because the reason line it shows is also taken from copy.
    refreshUpdates();
    // The copy's "version" placeholder is filled with the updater's version string.
    m_version->setText(
        Copy::fill(copy[u"mac.version"], {{QStringLiteral("version"), m_updateChecks.version()}}));
    m_terms->setText(copy[u"mac.terms"]);
    m_terms->setAccessibleName(copy[u"mac.terms"]);
    m_privacy->setText(copy[u"mac.privacy"]);
    m_privacy->setAccessibleName(copy[u"mac.privacy"]);
    // window() is the top-level widget, this view itself when it has no parent, so the window
    // title follows the language too.
    if (window())
        window()->setWindowTitle(copy[u"t.settingsPage.title"]);
}

void SettingsView::refreshAccount()
{
    // Outside the ready phase the whole account section is hidden. Its fields are still refreshed
    // from me, which is null when signed out and so yields empty texts.
    const bool ready = m_objects.session->phase() == Session::Phase::ready;
    m_account->setVisible(ready);
    const JSON &me = m_objects.session->me();
    const QString name = textOf(me, "name");
    // A custom avatar address wins over imageUrl. Example: customAvatarUrl empty and imageUrl set
    // gives imageUrl; with neither set, the avatar gets no image.
    QString image = textOf(me, "customAvatarUrl");
    if (image.isEmpty())
        image = textOf(me, "imageUrl");
    m_avatar->setPerson(name, image.isEmpty() ? std::nullopt : std::optional<QString>(image));
    m_name->setText(name);
    const QString email = textOf(me, "email");
    m_email->setText(email);
    // An empty email hides its line, leaving the name alone beside the avatar.
    m_email->setVisible(!email.isEmpty());
}

void SettingsView::refreshUpdates()
{
    m_automatic->setChecked(m_updateChecks.automatic());
    const bool can = m_updateChecks.canCheck();
    m_check->setEnabled(can);
    const char16_t *reason = nullptr;
    // A reason is looked up only while no check can start. Wait::none then leaves the reason
    // empty, just as it stays empty whenever checks are allowed.
    if (!can) {
        switch (m_updateChecks.waiting()) {
        case Updater::Wait::stopped:
            reason = u"mac.updatesOff";
            break;
        case Updater::Wait::checking:
            reason = u"mac.updatesChecking";
            break;
        case Updater::Wait::answering:
            reason = u"mac.updatesAnswerFirst";
            break;
        case Updater::Wait::none:
            break;
        }
    }
    // Example: canCheck false and waiting() checking gives the copy for "mac.updatesChecking";
    // canCheck true gives an empty text, which hides the line below the version.
    const QString why = reason ? m_objects.prefs->copy()[reason] : QString();
    m_checkReason->setText(why);
    m_checkReason->setVisible(!why.isEmpty());
    // Readers meet the reason on the button it holds back.
    m_check->setAccessibleDescription(why);
}

void SettingsView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Each opening puts the keyboard on the first setting: left to Qt, it would go to the first
    // Tab stop, the sign-out button, and a Space pressed at once would sign the user out. The
    // window restored after it was minimised keeps the keyboard where the user left it.
    if (!e->spontaneous())
        m_language->setFocus(Qt::OtherFocusReason);
}

} // namespace tarnu
