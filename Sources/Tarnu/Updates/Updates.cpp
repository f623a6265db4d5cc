/*
 * Reads the build's version, build number and update feed, and wires the updater to them. The
 * constructor fills the updater's options (feed, installed and shown version, presenter, opener)
 * and starts it only when a feed is named. It then mirrors the updater's can-check and waiting
 * state as its own signals. Turning automatic checks on or off writes through to the updater
 * before announcing the change.
 */
#include "Tarnu/Updates/Updates.h"

#include "Tarnu/Base/Opener.h"
#include "Tarnu/Updates/UpdatePromptWindow.h"

#include "TarnuBuildConfig.h"

namespace tarnu {

namespace {

// A build setting counts only when it holds text after trimming, so a blank setting reads as
// missing.
std::optional<QString> present(const char *value)
{
    const QString text = QString::fromUtf8(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// An empty value falls back as well as a missing one.
QString orDefault(const std::optional<QString> &value, const QString &fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

} // namespace

BundleInfo BundleInfo::fromBuild()
{
    return {present(build::kVersion), present(build::kBuild), present(build::kUpdateFeedUrl)};
}

Updates *Updates::shared()
{
    // Built once on the first call and never deleted.
    static Updates *const updates = new Updates;
    return updates;
}

Updates::Updates(BundleReader bundle, Updater::Options options, QObject *parent)
    : QObject(parent)
    , m_bundle(std::move(bundle))
{
    const BundleInfo info = m_bundle();
    // The updater runs only when the build names a feed.
    const bool startAtOnce = info.feedUrl && !info.feedUrl->isEmpty();
    options.feedUrl = info.feedUrl.value_or(QString());
    options.installedVersion = orDefault(info.build, QStringLiteral("1"));
    options.displayVersion = versionText(info);
    // The check's messages come in the client's own dialog look, blocking nothing.
    if (!options.present)
        options.present = &UpdatePromptWindow::present;
    // Release notes and downloads open like every page of ours: an address no browser takes is
    // shown to the user.
    if (!options.openUrl) {
        options.openUrl = [](const QUrl &url) {
            Opener::openOwn(url);
            return true;
        };
    }
    m_controller = new Updater(std::move(options), this);
    if (startAtOnce)
        m_controller->start();

    connect(m_controller, &Updater::canCheckChanged, this, &Updates::setCanCheck);
    connect(m_controller, &Updater::waitingChanged, this, &Updates::waitingChanged);
    // The current state is copied once here, since the connected signal only reports later
    // changes.
    setCanCheck(m_controller->canCheck());
    m_automatic = m_controller->automaticallyChecks();
}

void Updates::setCanCheck(bool canCheck)
{
    m_canCheck = canCheck;
    Q_EMIT canCheckChanged();
}

void Updates::setAutomatic(bool automatic)
{
    m_controller->setAutomaticallyChecks(automatic);
    m_automatic = automatic;
    Q_EMIT automaticChanged();
}

void Updates::checkNow()
{
    m_controller->checkForUpdates();
}

// Reads the bundle again on each call rather than keeping what the constructor saw.
QString Updates::version() const
{
    return versionText(m_bundle());
}

// Version "2.3.0" and build "41" give "2.3.0 (41)"; with neither, "1.0.0 (1)".
QString Updates::versionText(const BundleInfo &bundle)
{
    return QStringLiteral("%1 (%2)").arg(orDefault(bundle.shortVersion, QStringLiteral("1.0.0")),
        orDefault(bundle.build, QStringLiteral("1")));
}

} // namespace tarnu
