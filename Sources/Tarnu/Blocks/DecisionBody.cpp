/*
 * Builds a decision's body (its text, a rationale hidden when empty, and one button) and redraws
 * it from the block's content in refresh, which also runs when the interface copy changes. decide
 * sends a write that flips the decision's finality; the body changes again only when the record
 * does.
 */
#include "Tarnu/Blocks/DecisionBody.h"

#include "Tarnu/Blocks/BlockWrites.h"
#include "Tarnu/Kit/TarnuButton.h"
#include "Tarnu/Kit/UserText.h"
#include "Tarnu/Live/Prefs.h"
#include "TarnuCore/Records/Block.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnu {

DecisionBody::DecisionBody(
    const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent)
    : RedrawnBody(block, rights, parent)
    , m_objects(objects)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_text = new UserText(Style::titleLg, this);
    m_rationale = new UserText(Style::secondaryBody, this);
    m_decide = new TarnuButton(QString(), TarnuButton::Kind::outcome, TarnuButton::Size::compact, this);
    connect(m_decide, &QAbstractButton::clicked, this, &DecisionBody::decide);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(m_decide);
    buttonRow->addStretch(1);
    layout->addWidget(m_text);
    layout->addWidget(m_rationale);
    layout->addLayout(buttonRow);
    connect(objects.prefs, &Prefs::copyChanged, this, &DecisionBody::refresh);
    refresh();
}

// A final decision gets the outcome title style and a quiet Reopen button; a draft gets the plain
// style and a Finalize button of the outcome kind.
void DecisionBody::refresh()
{
    const JSON content = Block::content(m_block);
    const bool final = Block::decisionFinal(content);
    const QString text = Block::text(content, "text");
    m_text->setUserText(text);
    m_text->setTextStyle(final ? Style::outcomeTitleLg : Style::titleLg);
    const QString rationale = Block::text(content, "rationale");
    m_rationale->setUserText(rationale);
    m_rationale->setVisible(!rationale.isEmpty());
    const Copy copy = m_objects.prefs->copy();
    m_decide->setText(copy[final ? u"blocks.decision.reopen" : u"blocks.decision.finalize"]);
    m_decide->setKind(final ? TarnuButton::Kind::quiet : TarnuButton::Kind::outcome);
    // A decision with empty text can be neither finalised nor reopened.
    m_decide->setEnabled(!text.isEmpty());
    m_decide->setVisible(m_rights.canDecide);
}

void DecisionBody::decide()
{
    // decide is public and can be called without a click, so the button's own checks are repeated
    // here.
    if (!m_rights.canDecide || !m_decide->isEnabled())
        return;
    // Finality is read from the record held now, so the write always asks for the opposite of it.
    const bool final = Block::decisionFinal(Block::content(m_block));
    write(m_objects, final ? BlockWrites::reopenDecision(m_block) : BlockWrites::finalizeDecision(m_block));
}

} // namespace tarnu
