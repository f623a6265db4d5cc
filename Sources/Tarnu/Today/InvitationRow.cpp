/*
 * Builds the invitation row and keeps a copy of the invite record, from which refreshTexts
 * rebuilds every text and the avatar. refreshTexts runs at construction, on setInvite with a
 * different record, and whenever the preferences' copy changes. respond sends
 * collaboration:respondToInvite with the member id and the answer. From sending until the answer
 * comes, the row is disabled and further clicks are ignored; an accepted invitation with a
 * non-empty space id then navigates to that space.
 */
#include "Tarnu/Today/InvitationRow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Overlay/Toasts.h"
#include "Tarnu/Shared/Write.h"
#include "Tarnu/Today/TodayModel.h"
#include "TarnuCore/Async.h"

namespace tarnu {

InvitationRow::InvitationRow(const JSON &invite, const Objects &objects, QWidget *parent)
    : QWidget(parent)
    , m_objects(objects)
    , m_invite(invite)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    m_avatar = new Avatar(QString(), std::nullopt, {.diameter = 30});
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_title = new Txt(QString(), Style::label);
    m_title->setMaximumLines(1);
    m_invitedBy = new Txt(QString(), Style::mutedCaption);
    lines->addWidget(m_title);
    lines->addWidget(m_invitedBy);
    row->addLayout(lines, 1);

    m_decline = new TarnuButton(QString(), TarnuButton::Kind::quiet, TarnuButton::Size::compact);
    m_accept = new TarnuButton(QString(), TarnuButton::Kind::primary, TarnuButton::Size::compact);
    row->addWidget(m_decline, 0, Qt::AlignVCenter);
    row->addWidget(m_accept, 0, Qt::AlignVCenter);
    connect(m_decline, &QAbstractButton::clicked, this, [this] { respond(false); });
    connect(m_accept, &QAbstractButton::clicked, this, [this] { respond(true); });

    // The buttons and captions are texts from the copy, so they follow a change of language; the
    // first call fills the empty labels.
    connect(m_objects.prefs, &Prefs::copyChanged, this, &InvitationRow::refreshTexts);
    refreshTexts();
}

void InvitationRow::setInvite(const JSON &invite)
{
    // A live update that repeats the same record changes nothing on screen.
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
    // Both buttons carry the invitation's title, so a screen reader can tell which invitation an
    // accept or a decline belongs to.
    m_decline->setAccessibleDescription(invitation.title);
    m_accept->setAccessibleDescription(invitation.title);
    setAccessibleName(invitation.title);
    setAccessibleDescription(m_invitedBy->text());
}

void InvitationRow::respond(bool accept)
{
    // A second click while the first answer is pending is dropped.
    if (m_busy)
        return;
    const Today::Invitation invitation = Today::readInvitation(m_invite);
    // Only accepting is checked for a connection; a decline goes on to write().
    if (accept && !connected(m_objects)) {
        // Nothing could be accepted, so there is no space to open: say so instead.
        showWriteFailed(m_objects);
        return;
    }
    // A quick write: a failure shows nothing; the invitation stays in the list.
    setBusy(true);
    // The callbacks can run after the row or the router is gone, so they hold guarded pointers and
    // copies, never `this`.
    const QPointer<InvitationRow> self(this);
    const QPointer<Router> router(m_objects.router);
    const std::optional<QString> spaceId = invitation.spaceId;
    // The row is freed on the next turn after the answer, whichever it was.
    const auto release = [self] {
        // The timer's context is the application rather than the row, so the check on `self` is
        // what skips the reset when the row has been destroyed.
        QTimer::singleShot(0, qApp, [self] {
            if (self)
                self->setBusy(false);
        });
    };
    const bool sent = write(m_objects,
        {QStringLiteral("collaboration:respondToInvite"),
            Args {{QStringLiteral("memberId"), invitation.memberId}, {QStringLiteral("accept"), accept}}},
        {.failureKey = {},
            .done =
                [router, accept, spaceId, release] {
                    // An empty space id names no space: nothing opens, as on the other pages.
                    if (accept && spaceId && !spaceId->isEmpty() && router) {
                        // Clears any focus idea before going, so the space opens without one.
                        router->setFocusIdea(std::nullopt);
                        router->go(Destination::space(*spaceId));
                    }
                    release();
                },
            .failed = release});
    // A write that was not sent leaves the row enabled again at once.
    if (!sent)
        setBusy(false);
}

void InvitationRow::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    // The description is set again each time the busy state changes.
    setAccessibleDescription(m_invitedBy->text());
}

} // namespace tarnu
