/*
 * Builds the signed-out screen once in the constructor and then keeps it in step with two sources.
 * retranslate rewrites every text from the preferences' copy whenever the copy or the locale
 * changes. followSession picks the action area's face, the failure line and the unopened-page
 * block from the session's state. retranslate ends by calling followSession, because the failure
 * line's text also comes from the copy and the waiting face's width depends on the translated
 * text. The provider buttons are made in the order of providers(), so button i takes its provider
 * name from providers()[i].
 */
#include "Tarnu/Shell/SignInView.h"

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/AddressToCopy.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Mark.h"
#include "Tarnu/Kit/Pulse.h"
#include "Tarnu/Kit/TextLink.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Session/Session.h"
#include "Tarnu/Shared/Links.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tarnu {

namespace {

// The footer's language switch: a borderless text button in the links' face, always muted.
class LanguageSwitch final : public QAbstractButton {
public:
    // Qt::TabFocus gives it focus from Tab but not from a click, so the brighter ink in paintEvent
    // marks keyboard focus only.
    explicit LanguageSwitch(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("languageSwitch"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        Kit::follow(this);
    }
    // The text's advance and line height in the link style, rounded up, plus two pixels each way.
    // The text comes from retranslate, which then asks for new geometry.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics = tarnu::metrics(Style::link);
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height())) + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(tarnu::font(Style::link));
        // Focus lifts the ink from inkMuted to ink2; hover and press draw nothing different.
        p.setPen(Kit::color(hasFocus() ? &ColorScheme::ink2 : &ColorScheme::inkMuted));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// A function-local static, built on the first call and shared by every view. retranslate indexes
// it by button position, so this order is also the order of m_providerButtons.
const std::array<SignInView::Provider, 2> &SignInView::providers()
{
    static const std::array<Provider, 2> list {{
        {"oauth_google", "Google", "g.circle.fill"},
        {"oauth_apple", "Apple", "apple.logo"},
    }};
    return list;
}

TarnuButton::Kind SignInView::kindFor(const QString &providerId)
{
    return providerId == u"oauth_google" ? TarnuButton::Kind::primary : TarnuButton::Kind::soft;
}

// An empty `site` falls back to Config::site(). The footer links are built from m_site once, here
// in the constructor.
SignInView::SignInView(QWidget *parent, Required<Session> session, Required<Prefs> prefs, QUrl site)
    : QWidget(parent)
    , m_session(session)
    , m_prefs(prefs)
    , m_site(site.isEmpty() ? Config::site() : std::move(site))
{
    setObjectName(QStringLiteral("signIn"));
    // The stretches above and below the centre block keep it vertically centred; the footer sits
    // under the lower stretch.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);

    // The centre block.
    auto *centre = new QVBoxLayout;
    centre->setSpacing(26);
    // Every text starts empty; the retranslate call at the end of the constructor fills them all.
    m_mark = new Mark({.side = kMarkSize});
    centre->addWidget(m_mark, 0, Qt::AlignHCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(6);
    m_title = new Txt(QString(), Style::titleLg);
    m_title->setAlignment(Qt::AlignHCenter);
    m_lead = new Txt(QString(), Style::mutedBody);
    m_lead->setAlignment(Qt::AlignHCenter);
    titles->addWidget(m_title, 0, Qt::AlignHCenter);
    titles->addWidget(m_lead, 0, Qt::AlignHCenter);
    centre->addLayout(titles);

    // The action area keeps its height whichever of its two faces shows, so nothing above moves.
    m_actionArea = new QWidget;
    m_actionArea->setObjectName(QStringLiteral("actionArea"));
    m_actionArea->setFixedHeight(kActionHeight);
    // Shows one face at a time, the provider buttons or the waiting line; followSession switches
    // between them with setCurrentWidget.
    auto *faces = new QStackedLayout(m_actionArea);

    m_providerArea = new QWidget;
    m_providerArea->setFixedWidth(kActionWidth);
    auto *buttons = new QVBoxLayout(m_providerArea);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    // One button per provider. Its click signs in with that provider's id, so a click on the
    // second button calls signIn("oauth_apple").
    for (const Provider &provider : providers()) {
        const QString id = QString::fromLatin1(provider.id);
        auto *button = new TarnuButton(
            QString(), QString::fromLatin1(provider.symbol), kindFor(id), TarnuButton::Size::regular);
        button->setObjectName(id);
        button->setFixedWidth(kActionWidth);
        button->setSymbolStyle(Symbols::Weight::Medium, 8);
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_session->signIn(id); });
        m_providerButtons << button;
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    faces->addWidget(m_providerArea);

    m_waitingArea = new QWidget;
    auto *waiting = new QVBoxLayout(m_waitingArea);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(12);
    waiting->addStretch(1);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    m_pulse = new Pulse;
    m_waitingText = new Txt(QString(), Style::secondaryBody);
    line->addWidget(m_pulse, 0, Qt::AlignVCenter);
    line->addWidget(m_waitingText, 0, Qt::AlignVCenter);
    waiting->addLayout(line);
    m_cancel = new TarnuButton(QString(), TarnuButton::Kind::quiet, TarnuButton::Size::compact);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_session->cancelSignIn(); });
    waiting->addWidget(m_cancel, 0, Qt::AlignHCenter);
    waiting->addStretch(1);
    faces->addWidget(m_waitingArea);
    centre->addWidget(m_actionArea, 0, Qt::AlignHCenter);

    // The failure line and the unopened block sit below the action area and are shown or hidden by
    // followSession. A hidden one leaves the layout, and the stretches take up the height.
    m_error = new Txt(QString(), Style::errorCaption);
    m_error->setObjectName(QStringLiteral("signInFailed"));
    m_error->setAlignment(Qt::AlignHCenter);
    centre->addWidget(m_error, 0, Qt::AlignHCenter);

    m_unopened = new QWidget;
    m_unopened->setObjectName(QStringLiteral("browserNotOpened"));
    auto *unopened = new QVBoxLayout(m_unopened);
    unopened->setContentsMargins(0, 0, 0, 0);
    unopened->setSpacing(8);
    m_unopenedText = new Txt(QString(), Style::errorCaption);
    m_unopenedText->setAlignment(Qt::AlignHCenter);
    m_unopenedAddress = new AddressToCopy;
    unopened->addWidget(m_unopenedText, 0, Qt::AlignHCenter);
    unopened->addWidget(m_unopenedAddress, 0, Qt::AlignHCenter);
    centre->addWidget(m_unopened, 0, Qt::AlignHCenter);
    column->addLayout(centre);
    column->addStretch(1);

    // The footer.
    auto *footer = new QHBoxLayout;
    footer->setSpacing(16);
    footer->addStretch(1);
    m_terms = new TextLink(QString(), siteLink(m_site, QStringLiteral("terms")));
    m_terms->setObjectName(QStringLiteral("terms"));
    m_privacy = new TextLink(QString(), siteLink(m_site, QStringLiteral("privacy")));
    m_privacy->setObjectName(QStringLiteral("privacy"));
    m_language = new LanguageSwitch;
    // Toggles between the two locales: "ar" switches to "en", and any other locale switches to
    // "ar". Nothing is retranslated here; the view follows Prefs::localeChanged.
    connect(m_language, &QAbstractButton::clicked, this, [this] {
        m_prefs->setLocale(m_prefs->locale() == u"ar" ? QStringLiteral("en") : QStringLiteral("ar"));
    });
    footer->addWidget(m_terms);
    footer->addWidget(m_privacy);
    footer->addWidget(m_language);
    footer->addStretch(1);
    column->addLayout(footer);

    // followSession reads all three session values again each time, so any of the three signals
    // brings the whole lower part up to date.
    connect(m_prefs, &Prefs::copyChanged, this, &SignInView::retranslate);
    connect(m_prefs, &Prefs::localeChanged, this, &SignInView::retranslate);
    connect(m_session, &Session::waitingForBrowserChanged, this, &SignInView::followSession);
    connect(m_session, &Session::signInErrorChanged, this, &SignInView::followSession);
    connect(m_session, &Session::unopenedPageChanged, this, &SignInView::followSession);
    retranslate();
    followSession();
}

namespace {

// A layout caches its size hint, and invalidating it leaves the layouts inside it as they were.
void invalidateAll(QLayout *layout)
{
    // Recurses only into items that are layouts. A widget item is skipped, so the layout inside a
    // nested widget is not reached.
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *inner = layout->itemAt(i)->layout())
            invalidateAll(inner);
    }
    // The outer layout is invalidated after the ones inside it, for example m_waitingArea's column
    // after the pulse-and-text line it holds.
    layout->invalidate();
}

} // namespace

SignInView::State SignInView::state() const
{
    // Waiting takes precedence over failed: a session that waits for the browser while it still
    // holds an error reports waiting. With neither, the view is choosing.
    if (m_session->waitingForBrowser())
        return State::waiting;
    return m_session->signInError() ? State::failed : State::choosing;
}

void SignInView::retranslate()
{
    const Copy &copy = m_prefs->copy();
    m_title->setText(copy[u"t.login.title"]);
    m_lead->setText(copy[u"mac.signInLead"]);
    m_waitingText->setText(copy[u"mac.finishInBrowser"]);
    m_cancel->setText(copy[u"t.cancel"]);
    // Button i gets the "t.login.continueWith" text with its "provider" value set to
    // providers()[i].name, for example "Google" for the first button.
    for (int i = 0; i < m_providerButtons.size(); ++i)
        m_providerButtons[i]->setText(Copy::fill(copy[u"t.login.continueWith"],
            {{QStringLiteral("provider"), QString::fromLatin1(providers()[size_t(i)].name)}}));
    m_terms->setText(copy[u"mac.terms"]);
    m_privacy->setText(copy[u"mac.privacy"]);
    m_unopenedText->setText(copy[u"mac.signInNoBrowser"]);
    m_unopenedAddress->setLabels(copy[u"mac.copyAddress"], copy[u"mac.addressCopied"]);
    // The switch is labelled with the language it switches to, written in that language: under
    // "ar" it reads English, otherwise العربية.
    m_language->setText(m_prefs->locale() == u"ar" ? QStringLiteral("English") : QStringLiteral("العربية"));
    // Their texts changed length, and so did their size hints; updateGeometry makes the layouts
    // ask for the hints again.
    for (QWidget *w : {static_cast<QWidget *>(m_terms), static_cast<QWidget *>(m_privacy),
             static_cast<QWidget *>(m_language), static_cast<QWidget *>(m_cancel)})
        w->updateGeometry();
    // Refreshes the failure text from the new copy and measures the waiting face again for its new
    // text.
    followSession();
}

void SignInView::followSession()
{
    const bool waiting = m_session->waitingForBrowser();
    // The action area's only layout is the QStackedLayout made in the constructor, which is what
    // makes this cast valid.
    auto *faces = static_cast<QStackedLayout *>(m_actionArea->layout());
    faces->setCurrentWidget(waiting ? m_waitingArea : m_providerArea);
    // The waiting face is as wide as its content; the buttons' face is 280 wide. Its layouts
    // (the line inside too) may still hold the hint of the other language's text and face.
    invalidateAll(m_waitingArea->layout());
    // While waiting, the width is the fresh size hint of the waiting face, at least 1. Otherwise
    // it is kActionWidth.
    m_actionArea->setFixedWidth(waiting ? std::max(m_waitingArea->sizeHint().width(), 1) : kActionWidth);
    // One line under the buttons: a browser sign-in that failed, or a sign-in the service ended
    // (the user is asked to sign in again, which is no fault of theirs: the quieter colour).
    const std::optional<QString> &error = m_session->signInError();
    // Only the exact error "ended" gets the ended text and the secondary style; any other error
    // value shows the generic failure text. The text is set even with no error, but the line is
    // then hidden.
    const bool ended = error && *error == QLatin1String("ended");
    m_error->setText(m_prefs->copy()[ended ? u"mac.signInEnded" : u"mac.signInFailed"]);
    m_error->setTextStyle(ended ? Style::secondaryCaption : Style::errorCaption);
    m_error->setVisible(error.has_value());
    // No browser took the sign-in page: the user opens it by hand, and the sign-in waits for it.
    const std::optional<QUrl> &unopened = m_session->unopenedPage();
    // The address is replaced only when it differs, so a repeated signal for the same page leaves
    // the widget untouched. With no page, the old address stays but the block is hidden.
    if (unopened && m_unopenedAddress->address() != *unopened)
        m_unopenedAddress->setAddress(*unopened);
    m_unopened->setVisible(unopened.has_value());
}

} // namespace tarnu
