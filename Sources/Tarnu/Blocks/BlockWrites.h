// The block mutations and their arguments, and how a block's screens send them. Every write
// names the block by its record's JSON id; numbers travel as doubles.
#pragma once

#include "Tarnu/Shared/Write.h"
#include "TarnuCore/BackendArgs.h"
#include "TarnuCore/JSON/JSON.h"

#include <QString>

#include <optional>

namespace tarnu::BlockWrites {

// One mutation without a result: its name and its arguments. Screens send it with `write`.
using Write = Mutation;

// "blocks:create": the content travels as its JSON text, so the backend receives an object.
// `clientKey` is a fresh UUID text per call (`newClientKey()`).
Write create(const QString &ideaId, const QString &type, const JSON &content, const QString &clientKey);
QString newClientKey();

// "blocks:setCommentAgree" {"blockId", "on"}.
Write setCommentAgree(const JSON &block, bool on);
// "blocks:addCommentAnswer" {"blockId", "text"}: `text` is sent as given (already trimmed).
Write addCommentAnswer(const JSON &block, const QString &text);
// "blocks:setPollVote" {"blockId", "optionId", "on"}; absent when the option's id can stand for
// no whole number (then nothing may be sent).
std::optional<Write> setPollVote(const JSON &block, const JSON &option, bool on);
// "blocks:toggleChecklistItem" {"blockId", "itemId"}; absent like setPollVote.
std::optional<Write> toggleChecklistItem(const JSON &block, const JSON &item);
// "blocks:finalizeDecision" / "blocks:reopenDecision" {"blockId"}.
Write finalizeDecision(const JSON &block);
Write reopenDecision(const JSON &block);
// "blocks:remove" / "blocks:restore" {"blockId"}.
Write remove(const JSON &block);
Write restore(const QString &blockId);
// "moderation:report" {"blockId", "reason"}: "spam", "abuse" or "other".
Write report(const JSON &block, const QString &reason);

} // namespace tarnu::BlockWrites
