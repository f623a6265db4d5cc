// The body of a decision: its text, large, the rationale below, and for the host of a space that
// is not in the trash the one button that finalises a draft or reopens a final decision.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"

namespace tarnu {

class TarnuButton;
class UserText;

class DecisionBody final : public RedrawnBody {
    Q_OBJECT
public:
    DecisionBody(
        const JSON &block, const BlockRights &rights, const Objects &objects, QWidget *parent = nullptr);

    UserText *textView() const { return m_text; }
    UserText *rationaleView() const { return m_rationale; }
    TarnuButton *decideButton() const { return m_decide; }
    // The button's click: reopens a final decision, finalises a draft.
    void decide();

private:
    void refresh() override;

    Objects m_objects;
    UserText *m_text;
    UserText *m_rationale;
    TarnuButton *m_decide;
};

} // namespace tarnu
