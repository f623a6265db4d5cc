// The screen of a signed-out window: the mark, a title and a lead text, the two browser sign-in
// buttons (or, while the browser flow runs, a waiting line with cancel), the failure line, and a
// footer with the terms and privacy links and the language switch.
#pragma once

#include <QUrl>
#include <QWidget>

#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Live/Objects.h"

class QAbstractButton;

namespace tarnu {

class AddressToCopy;

class Mark;
class Prefs;
class Pulse;
class Session;
class TextLink;
class Txt;

class SignInView final : public QWidget {
    Q_OBJECT
public:
    enum class State { choosing, waiting, failed };

    static constexpr int kActionHeight = 96;
    static constexpr int kActionWidth = 280;
    static constexpr double kMarkSize = 56;

    struct Provider {
        const char *id;
        const char *name;
        const char *symbol;
    };
    // In the order shown.
    static const std::array<Provider, 2> &providers();
    // primary for "oauth_google", soft for any other provider.
    static TarnuButton::Kind kindFor(const QString &providerId);

    // Signs in through `session`, in `prefs`' language; `site` is the product web site whose
    // "terms" and "privacy" pages the footer links to.
    SignInView(QWidget *parent, Required<Session> session, Required<Prefs> prefs, QUrl site = {});

    State state() const;

private:
    friend struct SignInViewProbe;

    void retranslate();
    void followSession();

    Required<Session> m_session;
    Required<Prefs> m_prefs;
    QUrl m_site;

    Mark *m_mark;
    Txt *m_title;
    Txt *m_lead;
    QWidget *m_actionArea;
    QWidget *m_providerArea;
    QList<TarnuButton *> m_providerButtons;
    QWidget *m_waitingArea;
    Pulse *m_pulse;
    Txt *m_waitingText;
    TarnuButton *m_cancel;
    Txt *m_error;
    QWidget *m_unopened;
    Txt *m_unopenedText;
    AddressToCopy *m_unopenedAddress;
    TextLink *m_terms;
    TextLink *m_privacy;
    QAbstractButton *m_language;
};

} // namespace tarnu
