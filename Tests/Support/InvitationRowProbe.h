// What the suites reach of an invitation row: the inviter's avatar, the title and the two answers.
#pragma once

#include "Tarnu/Today/InvitationRow.h"

namespace tarnu {

struct InvitationRowProbe {
    static Avatar *avatar(const InvitationRow *row) { return row->m_avatar; }
    static Txt *titleLabel(const InvitationRow *row) { return row->m_title; }
    static TarnuButton *declineButton(const InvitationRow *row) { return row->m_decline; }
    static TarnuButton *acceptButton(const InvitationRow *row) { return row->m_accept; }
};

} // namespace tarnu
