/*
 * Checks a release feed on a daily schedule or on request, and turns the outcome into a message
 * the user answers. start accepts the feed address and arms a single-shot timer. checkIfDue or
 * checkForUpdates then call beginCheck, which records the check time, reschedules and hands the
 * address to the fetch option. finishCheck turns the response into an UpdateCheckResult through
 * parseAppcast and selectUpdate, and present shows a prompt from promptFor whose answer may open a
 * page. canCheck stays false from beginCheck until the check ends quietly or its message is
 * answered.
 */
#include "Platform/Updater.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSysInfo>

#include <algorithm>

#include "TarnuBuildConfig.h"

namespace tarnu {

// ---- Messages -------------------------------------------------------------------------------------

namespace {

// One slot per message; kEnglish and kArabic fill the slots by position, so a new slot needs a
// string at the same place in both.
struct Texts {
    const char16_t *upToDateTitle;
    const char16_t *upToDateText;
    const char16_t *availableTitle;
    const char16_t *availableText;
    const char16_t *failedTitle;
    const char16_t *unreachableText;
    const char16_t *invalidText;
    const char16_t *download;
    const char16_t *releaseNotes;
    const char16_t *later;
    const char16_t *ok;
};

// The updater speaks for itself, like any update framework: its few texts live here rather than
// in the app's copy files.
constexpr Texts kEnglish {
    u"You\u2019re up to date",
    u"Tarnu {current} is the newest version available.",
    u"A new version of Tarnu is available",
    u"Tarnu {new} is available \u2014 you have {current}. Download it now?",
    u"Couldn\u2019t check for updates",
    u"Tarnu couldn\u2019t reach the update server. Check your internet connection and try again.",
    u"The update information couldn\u2019t be read. Try again later.",
    u"Download",
    u"Release Notes",
    u"Later",
    u"OK",
};

// Holds the same {current} and {new} placeholders as the English set, because fill replaces them
// in whichever set is chosen.
constexpr Texts kArabic {
    u"لديك أحدث إصدار",
    u"Tarnu {current} هو أحدث إصدار متاح.",
    u"يتوفر إصدار جديد من Tarnu",
    u"يتوفر Tarnu {new}، والإصدار الذي لديك هو {current}. هل تريد تنزيله الآن؟",
    u"تعذّر التحقق من التحديثات",
    u"تعذّر على Tarnu الوصول إلى خادم التحديثات. تحقّق من اتصالك بالإنترنت وحاول مجددًا.",
    u"تعذّرت قراءة معلومات التحديث. حاول مجددًا لاحقًا.",
    u"تنزيل",
    u"ملاحظات الإصدار",
    u"لاحقًا",
    u"حسنًا",
};

// A version inside a sentence: kept to a readable length and isolated, so that its digits and
// dots keep their order inside Arabic text.
QString versionPiece(const QString &version)
{
    // Example: a 100-character version keeps its first 63 characters plus an ellipsis, 64 in all.
    constexpr qsizetype kMaxLength = 64;
    // simplified trims the ends and turns every run of whitespace, line breaks included, into one
    // space, so a feed value cannot break the sentence apart.
    QString shown = version.simplified();
    if (shown.size() > kMaxLength)
        shown = shown.left(kMaxLength - 1) + u'\u2026';
    // U+2066 (left-to-right isolate) and U+2069 (pop directional isolate) wrap the version;
    // showMessageBox removes them again for the spoken text.
    return u'\u2066' + shown + u'\u2069';
}

} // namespace

// Fills texts only; a button whose label stays empty is not added by showMessageBox.
UpdatePrompt promptFor(
    const UpdateCheckResult &result, const QString &installedVersion, const QString &language)
{
    // Only exactly "ar" picks Arabic; "en", "fr" or an empty string all give English.
    const bool arabic = language == u"ar";
    const Texts &t = arabic ? kArabic : kEnglish;
    // {new} is replaced only when the result carries an item; {current} is always replaced.
    const auto fill = [&](const char16_t *text) {
        QString s = QString::fromUtf16(text);
        s.replace(QLatin1StringView("{current}"), versionPiece(installedVersion));
        if (result.item)
            s.replace(QLatin1StringView("{new}"), versionPiece(result.item->displayVersion));
        return s;
    };

    UpdatePrompt prompt;
    prompt.rightToLeft = arabic;
    // asked follows userInitiated, so a scheduled check's message never takes the keyboard.
    prompt.asked = result.userInitiated;
    switch (result.kind) {
    case UpdateCheckResult::Kind::upToDate:
        prompt.title = fill(t.upToDateTitle);
        prompt.text = fill(t.upToDateText);
        prompt.dismissLabel = fill(t.ok);
        break;
    case UpdateCheckResult::Kind::available:
        prompt.title = fill(t.availableTitle);
        prompt.text = fill(t.availableText);
        prompt.dismissLabel = fill(t.later);
        prompt.downloadLabel = fill(t.download);
        // The notes button exists only when the offered release has a notes address.
        if (result.item && !result.item->releaseNotesUrl.isEmpty())
            prompt.releaseNotesLabel = fill(t.releaseNotes);
        break;
    case UpdateCheckResult::Kind::unreachable:
    // Both failures share the title, the warning icon and the OK label, and differ only in their
    // text.
    case UpdateCheckResult::Kind::invalidFeed:
        prompt.warning = true;
        prompt.title = fill(t.failedTitle);
        prompt.text
            = fill(result.kind == UpdateCheckResult::Kind::unreachable ? t.unreachableText : t.invalidText);
        prompt.dismissLabel = fill(t.ok);
        break;
    }
    return prompt;
}

namespace {

// The fallback presentation (the client passes its own): a plain message box of its own that
// blocks no window, takes the keyboard only when the user asked for the check, and has no
// default button, so that no key pressed while typing elsewhere starts anything.
void showMessageBox(const UpdatePrompt &prompt, std::function<void(UpdatePrompt::Choice)> done)
{
    // The box has no parent; WA_DeleteOnClose frees it once it closes.
    auto *box = new QMessageBox;
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A box nobody asked for appears without becoming the active window, so typing elsewhere keeps
    // its focus.
    box->setAttribute(Qt::WA_ShowWithoutActivating, !prompt.asked);
    box->setWindowTitle(QStringLiteral("Tarnu"));
    box->setIcon(prompt.warning ? QMessageBox::Warning : QMessageBox::Information);
    box->setLayoutDirection(prompt.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The message box's second label guesses its format, so the whole message goes into the
    // first one, escaped: a version from the feed is shown as it is, never as markup.
    box->setTextFormat(Qt::RichText);
    // Escaping makes a "<" inside a feed version show as a character rather than start a tag.
    box->setText(QStringLiteral("<p><b>%1</b></p><p>%2</p>")
                     .arg(prompt.title.toHtmlEscaped(), prompt.text.toHtmlEscaped()));
    // Screen readers get the message without the isolates that set the versions apart on screen.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QString spoken = prompt.title + u'\n' + prompt.text;
        // Removes U+2066 to U+2069, the directional isolate characters, from the spoken text.
        spoken.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
        label->setAccessibleName(spoken);
    }

    QAbstractButton *download = nullptr;
    QAbstractButton *notes = nullptr;
    if (!prompt.downloadLabel.isEmpty())
        download = box->addButton(prompt.downloadLabel, QMessageBox::AcceptRole);
    if (!prompt.releaseNotesLabel.isEmpty())
        notes = box->addButton(prompt.releaseNotesLabel, QMessageBox::ActionRole);
    QPushButton *dismiss = box->addButton(prompt.dismissLabel, QMessageBox::RejectRole);
    // With auto-default off on every button, pressing Enter presses none of them.
    for (QAbstractButton *b : box->buttons()) {
        if (auto *push = qobject_cast<QPushButton *>(b))
            push->setAutoDefault(false);
    }
    box->setEscapeButton(dismiss);

    // Only the download and notes buttons count as a choice; any other close, including one with
    // no clicked button, is reported as dismiss.
    QObject::connect(box, &QMessageBox::finished, box, [box, download, notes, done = std::move(done)] {
        const QAbstractButton *clicked = box->clickedButton();
        if (clicked && clicked == download)
            done(UpdatePrompt::Choice::download);
        else if (clicked && clicked == notes)
            done(UpdatePrompt::Choice::releaseNotes);
        else
            done(UpdatePrompt::Choice::dismiss);
    });
    box->show();
    box->raise();
    // The box is raised either way, but takes the keyboard only for a check the user asked for.
    if (prompt.asked)
        box->activateWindow();
}

} // namespace

// ---- Updater --------------------------------------------------------------------------------------

Updater::Updater(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // With no path, the platform's native settings under organization and application "Tarnu" are
    // used.
    if (m_options.settingsPath.isEmpty())
        m_settings = std::make_unique<QSettings>(QStringLiteral("Tarnu"), QStringLiteral("Tarnu"));
    else
        m_settings = std::make_unique<QSettings>(m_options.settingsPath, QSettings::IniFormat);
    if (m_options.systemVersion.isEmpty())
        m_options.systemVersion = QSysInfo::kernelVersion();
    // An empty installed version becomes "1".
    if (m_options.installedVersion.isEmpty())
        m_options.installedVersion = QStringLiteral("1");
    if (!m_options.fetch) {
        // The default fetch calls back into this Updater, which owns the network manager it
        // creates.
        m_options.fetch = [this](const QUrl &url, std::function<void(FeedResponse)> done) {
            fetchFromNetwork(url, std::move(done));
        };
    }
    if (!m_options.present)
        m_options.present = showMessageBox;
    if (!m_options.openUrl)
        m_options.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    // Single-shot: each timeout leads through checkIfDue to scheduleNext or beginCheck, which arm
    // it again. The coarse type suits a once-a-day check.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Updater::checkIfDue);
}

// Disconnecting first keeps the abort from running the finished handler, which captures this,
// while the Updater is being destroyed.
Updater::~Updater()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool Updater::isAcceptableFeedUrl(const QUrl &url)
{
    // Besides isSafeReleaseUrl, an address carrying user info (user:password@host) is refused.
    return url.userInfo().isEmpty() && isSafeReleaseUrl(url);
}

// A second call returns true and changes nothing. An empty or unacceptable address leaves the
// updater stopped, with canCheck false.
bool Updater::start()
{
    if (m_started)
        return true;
    const QUrl url(m_options.feedUrl.trimmed(), QUrl::StrictMode);
    if (m_options.feedUrl.trimmed().isEmpty() || !isAcceptableFeedUrl(url))
        return false;
    m_feedUrl = url;
    m_started = true;
    // m_startedAt anchors both the launch delay and the due time of an install that has never
    // checked.
    m_startedAt = currentTime();
    setCanCheck(true);
    scheduleNext();
    return true;
}

bool Updater::automaticallyChecks() const
{
    // A missing key reads as on.
    return m_settings->value(QLatin1StringView(kAutomaticKey), true).toBool();
}

void Updater::setAutomaticallyChecks(bool on)
{
    m_settings->setValue(QLatin1StringView(kAutomaticKey), on);
    scheduleNext();
}

QDateTime Updater::lastCheck() const
{
    // A missing or unparsable value gives an invalid QDateTime, which scheduleNext treats as never
    // having checked.
    return QDateTime::fromString(
        m_settings->value(QLatin1StringView(kLastCheckKey)).toString(), Qt::ISODateWithMs);
}

QDateTime Updater::currentTime() const
{
    return m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc();
}

QString Updater::language() const
{
    if (m_options.language)
        return m_options.language();
    // The stored preference counts only when it is "ar" or "en"; any other value falls back to the
    // system locale.
    const QString preference = m_settings->value(QStringLiteral("tarnu.locale")).toString();
    if (preference == u"ar" || preference == u"en")
        return preference;
    return QLocale().language() == QLocale::Arabic ? QStringLiteral("ar") : QStringLiteral("en");
}

// A group given in the options is clamped, so 9 becomes 6 and -1 becomes 0. Otherwise a stored
// value from 0 to 6 is reused. Anything else draws a new group, since bounded(7) yields 0 to 6,
// and stores it so the install keeps that group.
int Updater::rolloutGroup()
{
    if (m_options.rolloutGroup)
        return std::clamp(*m_options.rolloutGroup, 0, 6);
    bool ok = false;
    const int stored = m_settings->value(QLatin1StringView(kRolloutGroupKey)).toInt(&ok);
    if (ok && stored >= 0 && stored <= 6)
        return stored;
    const int drawn = int(QRandomGenerator::global()->bounded(7));
    m_settings->setValue(QLatin1StringView(kRolloutGroupKey), drawn);
    return drawn;
}

void Updater::setCanCheck(bool canCheck)
{
    // Checking and answering may follow each other while no check may start: tell of each step.
    Q_EMIT waitingChanged();
    if (m_canCheck == canCheck)
        return;
    m_canCheck = canCheck;
    Q_EMIT canCheckChanged(canCheck);
}

// An open message wins over a running check, and a stopped updater wins over both.
Updater::Wait Updater::waiting() const
{
    if (!m_started)
        return Wait::stopped;
    if (m_presenting)
        return Wait::answering;
    if (m_checking)
        return Wait::checking;
    return Wait::none;
}

// Example: a last check at 10:00 is due at 10:00 the next day. If the clock was set back two days,
// the min caps it at now plus one day. The max keeps it no earlier than start plus the launch
// delay, so a first-ever check runs 60 s after start. A past due time gives a wait of 0, which
// fires at once.
void Updater::scheduleNext()
{
    m_timer.stop();
    // Cleared first, so nextAutomaticCheck reads invalid while stopped or switched off.
    m_nextCheck = {};
    if (!m_started || !automaticallyChecks())
        return;
    const QDateTime now = currentTime();
    const qint64 interval = kCheckInterval.count();
    const QDateTime last = lastCheck();
    QDateTime due = last.isValid() ? last.addSecs(interval) : m_startedAt;
    // A clock set back must not put the check off for longer than one interval.
    due = std::min(due, now.addSecs(interval));
    due = std::max(due, m_startedAt.addSecs(m_options.launchDelay.count()));
    m_nextCheck = due;
    const qint64 wait = std::clamp<qint64>(now.msecsTo(due), 0, interval * 1000);
    m_timer.start(std::chrono::milliseconds(wait));
}

void Updater::checkIfDue()
{
    if (!m_started || !automaticallyChecks())
        return;
    // The timer may fire early or late against the wall clock, after a suspend or a clock change;
    // a check not yet due only re-arms.
    if (m_nextCheck.isValid() && currentTime() >= m_nextCheck) {
        // While a check or its message is under way, that check has already set the next date.
        if (m_canCheck)
            beginCheck(false);
        return;
    }
    scheduleNext();
}

void Updater::checkForUpdates()
{
    if (m_canCheck)
        beginCheck(true);
}

void Updater::beginCheck(bool userInitiated)
{
    // m_checking is set before setCanCheck emits waitingChanged, so listeners already read
    // "checking".
    m_checking = true;
    setCanCheck(false);
    // Any check counts: the next automatic one comes a full interval after this.
    m_settings->setValue(QLatin1StringView(kLastCheckKey), currentTime().toUTC().toString(Qt::ISODateWithMs));
    scheduleNext();
    // The fetch callback holds a QPointer, so an answer arriving after the Updater is gone does
    // nothing.
    QPointer<Updater> self(this);
    m_options.fetch(m_feedUrl, [self, userInitiated](FeedResponse response) {
        if (self)
            self->finishCheck(userInitiated, response);
    });
}

void Updater::finishCheck(bool userInitiated, const FeedResponse &response)
{
    if (!m_checking)
        return; // a second answer from the same fetch
    m_checking = false;
    const UpdateCheckResult result = resultFor(userInitiated, response);
    // An automatic check speaks up only when there is something to get.
    if (!userInitiated && result.kind != UpdateCheckResult::Kind::available) {
        // canCheck comes back without any message being shown.
        setCanCheck(true);
        return;
    }
    present(result);
}

UpdateCheckResult Updater::resultFor(bool userInitiated, const FeedResponse &response)
{
    UpdateCheckResult result;
    result.userInitiated = userInitiated;
    switch (response.status) {
    case FeedResponse::Status::unreachable:
        result.kind = UpdateCheckResult::Kind::unreachable;
        return result;
    // An oversized feed is reported as unreadable, not as unreachable.
    case FeedResponse::Status::tooLarge:
        result.kind = UpdateCheckResult::Kind::invalidFeed;
        return result;
    case FeedResponse::Status::ok:
        break;
    }
    // Links resolve against the final address after redirects when it is absolute; otherwise, for
    // example when a fetch leaves the url empty, against the configured feed.
    const QUrl base = response.url.isValid() && !response.url.isRelative() ? response.url : m_feedUrl;
    const std::optional<QList<AppcastItem>> items = parseAppcast(response.body, base, language());
    if (!items) {
        result.kind = UpdateCheckResult::Kind::invalidFeed;
        return result;
    }
    AppcastContext context;
    context.installedVersion = m_options.installedVersion;
    context.systemVersion = m_options.systemVersion;
    // The background flag and the rollout group are passed to selectUpdate for every check.
    context.background = !userInitiated;
    context.now = currentTime();
    context.rolloutGroup = rolloutGroup();
    AppcastSelection selection = selectUpdate(*items, context);
    if (selection.update) {
        result.kind = UpdateCheckResult::Kind::available;
        result.item = std::move(selection.update);
    } else {
        result.kind = UpdateCheckResult::Kind::upToDate;
        // With nothing newer, item holds the newest release if selectUpdate found one, and may be
        // empty.
        result.item = std::move(selection.latest);
    }
    return result;
}

void Updater::present(const UpdateCheckResult &result)
{
    m_presenting = true;
    Q_EMIT waitingChanged();
    // Messages show displayVersion, while installedVersion is what selectUpdate compares.
    UpdatePrompt prompt = promptFor(result, m_options.displayVersion, language());
    // The lambda keeps its own copies of the result and the version, so it can rebuild the prompt
    // without reaching back into the updater.
    prompt.inLanguage = [result, version = m_options.displayVersion](
                            const QString &language) { return promptFor(result, version, language); };
    QPointer<Updater> self(this);
    m_options.present(prompt, [self, result](UpdatePrompt::Choice choice) {
        if (self)
            self->answer(result, choice);
    });
}

void Updater::answer(const UpdateCheckResult &result, UpdatePrompt::Choice choice)
{
    // The guard drops a second answer; only the first decides what happens.
    if (!m_presenting)
        return; // a second answer to the same message
    m_presenting = false;
    if (choice == UpdatePrompt::Choice::download && result.item) {
        // The download ends the check; canCheck comes back below.
        openInBrowser(result.item->downloadUrl);
    } else if (choice == UpdatePrompt::Choice::releaseNotes && result.item) {
        openInBrowser(result.item->releaseNotesUrl);
        // Reading the notes is not an answer: the offer comes back so that it can be taken.
        present(result);
        return;
    }
    setCanCheck(true);
}

void Updater::openInBrowser(const QUrl &url)
{
    // Addresses failing isSafeReleaseUrl are silently skipped, and openUrl's result is not used.
    if (isSafeReleaseUrl(url))
        m_options.openUrl(url);
}

// ---- Reading the feed from the network ------------------------------------------------------------

void Updater::fetchFromNetwork(const QUrl &url, std::function<void(FeedResponse)> done)
{
    // Created once, on the first fetch, with the Updater as its parent.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Every hop of a redirect must pass the same test as the configured address, and never step
    // down from https.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // After five redirects the request stops following them.
    request.setMaximumRedirectsAllowed(5);
    const int timeoutMs = int(m_options.fetchTimeout.count());
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader,
        QStringLiteral("Tarnu/%1 (Linux)").arg(QString::fromUtf8(build::kVersion)));
    request.setRawHeader("Accept", "application/rss+xml, application/xml;q=0.9, text/xml;q=0.8, */*;q=0.1");

    // m_reply is a QPointer, so it clears itself when the reply is deleted; the destructor uses it
    // to abort a fetch still in progress.
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // The transfer timeout restarts with every byte: a server dripping one byte at a time would
    // hold the check open for as long as it liked. The whole fetch has one deadline.
    QTimer::singleShot(timeoutMs, reply, [reply] { reply->abort(); });
    // The handlers share the body and the flag through shared pointers, which keep them alive as
    // long as any handler.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);

    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &to) {
        const QUrl target = reply->url().resolved(to);
        // Example: a redirect from https to an http address counts as a downgrade and aborts the
        // fetch, even if that address would pass as a feed.
        const bool downgrade = reply->url().scheme() == u"https" && target.scheme() != u"https";
        if (isAcceptableFeedUrl(target) && !downgrade)
            Q_EMIT reply->redirectAllowed();
        else
            reply->abort();
    });
    // Returns true once it has aborted, so readyRead does not append the refused bytes.
    const auto refuseIfTooLarge = [reply, tooLarge](qint64 size) {
        if (size <= kMaxAppcastBytes)
            return false;
        *tooLarge = true;
        reply->abort();
        return true;
    };
    // A declared Content-Length is checked as soon as the headers arrive, before any body is read.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseIfTooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuseIfTooLarge(length.toLongLong());
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, refuseIfTooLarge] {
        // The size test counts the bytes already kept plus those waiting, before reading any of
        // them.
        if (!refuseIfTooLarge(body->size() + reply->bytesAvailable()))
            body->append(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooLarge, done = std::move(done)] {
        reply->deleteLater();
        if (m_reply == reply)
            m_reply = nullptr;
        FeedResponse response;
        // tooLarge is tested before the error because the abort also sets an error, which would
        // otherwise read as unreachable.
        if (*tooLarge) {
            response.status = FeedResponse::Status::tooLarge;
        } else if (reply->error() != QNetworkReply::NoError) {
            response.status = FeedResponse::Status::unreachable;
        } else {
            // Bytes still unread at the end are appended, and the total is checked once more.
            body->append(reply->readAll());
            response.status
                = body->size() > kMaxAppcastBytes ? FeedResponse::Status::tooLarge : FeedResponse::Status::ok;
            response.body = std::move(*body);
            response.url = reply->url();
        }
        done(std::move(response));
    });
}

} // namespace tarnu
