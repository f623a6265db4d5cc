// What the suites read of the sign-in screen: its parts, to click, look at and measure.
#pragma once

#include "Tarnu/Shell/SignInView.h"

namespace tarnu {

struct SignInViewProbe {
    static Mark *mark(const SignInView *v) { return v->m_mark; }
    static QWidget *actionArea(const SignInView *v) { return v->m_actionArea; }
    static QWidget *providerArea(const SignInView *v) { return v->m_providerArea; }
    static QWidget *waitingArea(const SignInView *v) { return v->m_waitingArea; }
    static TarnuButton *providerButton(const SignInView *v, int index)
    {
        return v->m_providerButtons.at(index);
    }
    static TarnuButton *cancelButton(const SignInView *v) { return v->m_cancel; }
    static Txt *errorLine(const SignInView *v) { return v->m_error; }
    // Where no browser could open the sign-in page: what to do, and the page's address to copy.
    static QWidget *unopenedArea(const SignInView *v) { return v->m_unopened; }
    static Txt *unopenedText(const SignInView *v) { return v->m_unopenedText; }
    static AddressToCopy *unopenedAddress(const SignInView *v) { return v->m_unopenedAddress; }
    static TextLink *termsLink(const SignInView *v) { return v->m_terms; }
    static TextLink *privacyLink(const SignInView *v) { return v->m_privacy; }
    static QAbstractButton *languageSwitch(const SignInView *v) { return v->m_language; }
};

} // namespace tarnu
