// A decoded JSON value kept with the text it came from, so that the next version of that text (a
// live result sent again with a few records changed) is decoded by reading only what changed.
#pragma once

#include "TarnuCore/JSON/JSON.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tarnu {

class JSONText final : public std::enable_shared_from_this<JSONText> {
public:
    // Where a value's text lies in a buffer: [begin, end).
    using Range = std::pair<qsizetype, qsizetype>;
    // Finds the text of the value in the buffer; none when it cannot be told.
    using Locate = std::function<std::optional<Range>(QByteArrayView buffer)>;

    // `value` was decoded from the text that `locate` finds in `buffer`. The text is looked at
    // only on first use (prepare, or the first `next`), on whichever thread needs it first.
    JSONText(QByteArray buffer, Locate locate, JSON value);
    ~JSONText();

    const JSON &value() const { return m_value; }

    // Finds the text and where the elements of its top-level lists lie: one walk of the text.
    void prepare() const;
    bool prepared() const { return m_prepared.load(std::memory_order_acquire); }
    // The bytes of text kept once prepared (it prepares): the value's own text, or the whole frame
    // it came in when the value is nearly all of it; none when the text is of no use.
    qsizetype heldBytes() const;

    struct Next {
        JSON value;
        qsizetype end = 0; // where the new value's text ends in the buffer
        bool same = false; // the text is exactly this one's: `value` is this one's value
        std::shared_ptr<const JSONText> text; // the new value kept with its text
    };
    // Decodes the value whose text starts at buffer[begin] as a new version of this one: the parts
    // whose text is unchanged are this value's parts, shared; only what changed is decoded. The
    // result is exactly what decoding the new text whole gives, and the text read is checked as
    // strictly (valid UTF-8, valid JSON). None when the new text differs in a way this cannot
    // follow (more than a few runs of list elements changed, or anything outside the lists):
    // the caller then decodes it whole. None also when the changed elements' text passes
    // `mostDecodedBytes` (-1: any length), which bounds the time taken to about a whole decode of
    // that many bytes beside a comparison of the texts.
    std::optional<Next> next(
        const QByteArray &buffer, qsizetype begin, qsizetype mostDecodedBytes = -1) const;

    // Past the JSON value starting at text[at] (whitespace before it not allowed), as far as its
    // quotes and brackets tell; -1 when the text ends first. Does not validate.
    static qsizetype skip(QByteArrayView text, qsizetype at);

    // Where the text's lists and their elements lie (defined with the decoder).
    struct Index;

private:
    JSONText(QByteArray buffer, Range range, JSON value, std::unique_ptr<Index> index);

    // Both let go once the text is found to be of no use.
    mutable QByteArray m_buffer;
    mutable Locate m_locate;
    JSON m_value;
    mutable std::once_flag m_once;
    mutable std::atomic<bool> m_prepared {false};
    mutable std::unique_ptr<Index> m_index; // null when the text cannot be taken apart
};

} // namespace tarnu
