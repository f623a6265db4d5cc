// One pending invitation to a space: who invited the user to which space, with decline and accept.
// Answering disables the row until the server has answered; an accepted space opens. The row
// never removes itself: the invitation leaves when the live list no longer holds it.
#pragma once

#include <QWidget>

#include "Tarnu/Live/Objects.h"
#include "TarnuCore/JSON/JSON.h"

namespace tarnu {

class Avatar;
class TarnuButton;
class Txt;

class InvitationRow final : public QWidget {
    Q_OBJECT
public:
    InvitationRow(const JSON &invite, const Objects &objects, QWidget *parent = nullptr);

    // A newer record of the same invitation.
    void setInvite(const JSON &invite);
    const JSON &invite() const { return m_invite; }
    void refreshTexts();

    bool busy() const { return m_busy; }

private:
    void respond(bool accept);
    void setBusy(bool busy);

    // The suites reach the row's parts through it (Tests/Support).
    friend struct InvitationRowProbe;

    Objects m_objects;
    JSON m_invite;
    bool m_busy = false;
    Avatar *m_avatar = nullptr;
    Txt *m_title = nullptr;
    Txt *m_invitedBy = nullptr;
    TarnuButton *m_decline = nullptr;
    TarnuButton *m_accept = nullptr;
};

} // namespace tarnu
