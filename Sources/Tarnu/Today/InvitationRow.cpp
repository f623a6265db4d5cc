#include "Tarnu/Today/InvitationRow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "Tarnu/Backend.h"
#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Prefs.h"
#include "Tarnu/Router.h"
#include "Tarnu/Today/TodayModel.h"
#include "TarnuCore/Async.h"

namespace tarnu {

namespace {

// Sends the answer and, for an accepted invitation with a space, opens that space; then frees the
// row on the next turn. The task belongs to no view: the row may be gone by the time it ends.
QCoro::Task<> answer(QPointer<InvitationRow> row, QPointer<Router> router, QString memberId, bool accept,
    std::optional<QString> spaceId, std::function<void(InvitationRow *)> release)
{
    bool sent = false;
    try {
        QCoro::Task<> pending = Backend::mutate(QStringLiteral("collaboration:respondToInvite"),
            Args {{QStringLiteral("memberId"), memberId}, {QStringLiteral("accept"), accept}});
        co_await pending;
        sent = true;
    } catch (...) {
        // A quick write: a failure shows nothing; the invitation stays in the list.
    }
    // An empty space id names no space: nothing opens, as on the other pages.
    if (sent && accept && spaceId && !spaceId->isEmpty() && router) {
        router->setFocusIdea(std::nullopt);
        router->go(Destination::space(*spaceId));
    }
    QTimer::singleShot(0, qApp, [row, release] {
        if (row)
            release(row);
    });
}

} // namespace

InvitationRow::InvitationRow(const JSON &invite, const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_invite(invite)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    m_avatar = new Avatar(QString(), std::nullopt, 30);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_title = new Txt(QString(), TypeScale::label);
    m_title->setMaximumLines(1);
    m_invitedBy = new Txt(QString(), TypeScale::caption, std::nullopt, &ColorScheme::inkMuted);
    lines->addWidget(m_title);
    lines->addWidget(m_invitedBy);
    row->addLayout(lines, 1);

    m_decline = new TarnuButton(QString(), TarnuButton::Kind::quiet, true);
    m_accept = new TarnuButton(QString(), TarnuButton::Kind::primary, true);
    row->addWidget(m_decline, 0, Qt::AlignVCenter);
    row->addWidget(m_accept, 0, Qt::AlignVCenter);
    connect(m_decline, &QAbstractButton::clicked, this, [this] { respond(false); });
    connect(m_accept, &QAbstractButton::clicked, this, [this] { respond(true); });

    if (m_objects.prefs)
        connect(m_objects.prefs, &Prefs::copyChanged, this, &InvitationRow::refreshTexts);
    refreshTexts();
}

void InvitationRow::setInvite(const JSON &invite)
{
    if (invite == m_invite)
        return;
    m_invite = invite;
    refreshTexts();
}

void InvitationRow::refreshTexts()
{
    const Today::Invitation invitation = Today::readInvitation(m_invite);
    const Copy &copy = m_objects.prefs->copy();
    m_avatar->setPerson(invitation.avatarName, invitation.avatarImage);
    m_title->setUserText(invitation.title);
    m_invitedBy->setText(Today::invitedBy(invitation, copy));
    m_decline->setText(copy[u"t.hubPage.decline"]);
    m_accept->setText(copy[u"t.hubPage.accept"]);
    m_decline->setAccessibleName(m_decline->text());
    m_accept->setAccessibleName(m_accept->text());
    m_decline->setAccessibleDescription(invitation.title);
    m_accept->setAccessibleDescription(invitation.title);
    setAccessibleName(invitation.title);
    setAccessibleDescription(m_invitedBy->text());
}

void InvitationRow::respond(bool accept)
{
    if (m_busy)
        return;
    const Today::Invitation invitation = Today::readInvitation(m_invite);
    if (accept && !Backend::shared().client()) {
        // Nothing could be accepted, so there is no space to open: say so instead.
        if (m_objects.toasts)
            m_objects.toasts->show(m_objects.prefs->copy()[u"mac.failed"]);
        return;
    }
    setBusy(true);
    fireAndForget(answer(QPointer<InvitationRow>(this), QPointer<Router>(m_objects.router),
        invitation.memberId, accept, invitation.spaceId, [](InvitationRow *row) { row->setBusy(false); }));
}

void InvitationRow::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    setAccessibleDescription(m_invitedBy->text());
}

} // namespace tarnu
