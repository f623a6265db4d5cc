/*
 * Describes the input form for each kind of new block and turns what the user typed into block
 * content. form returns one of four fixed layouts by kind. valid checks the input against the
 * rules for that kind, and content builds the JSON through Block helpers. Both use filled to read
 * rows and url to read addresses.
 */
#include "Tarnu/AddBlock/AddBlockForm.h"

#include "TarnuCore/Records/Block.h"

namespace tarnu::AddBlockForm {

// The layouts are function-local statics built on the first call, so the returned references stay
// valid for the rest of the program. The highlight kind uses the decision form.
const Form &form(NewBlockKind kind)
{
    using Holds = Field::Holds;
    static const Form poll {
        .fields = {{.hintKey = QStringLiteral("blocks.poll.questionPlaceholder"),
            .nameKey = QStringLiteral("mac.a11y.field.question")}},
        .rowLimit = 5,
        .rowHintKey = QStringLiteral("blocks.poll.optionPlaceholder"),
        .rowNameKey = QStringLiteral("mac.a11y.field.option"),
        .addRowKey = QStringLiteral("blocks.poll.addOption"),
    };
    static const Form checklist {
        .fields = {{.hintKey = QStringLiteral("blocks.actions.titlePlaceholder"),
            .nameKey = QStringLiteral("mac.a11y.field.checklistTitle")}},
        .rowLimit = 20,
        .rowHintKey = QStringLiteral("blocks.actions.itemPlaceholder"),
        .rowNameKey = QStringLiteral("mac.a11y.field.action"),
        .addRowKey = QStringLiteral("blocks.actions.addAction"),
    };
    static const Form decision {
        .fields = {{.hintKey = QStringLiteral("blocks.decision.textPlaceholder"),
                       .nameKey = QStringLiteral("mac.a11y.field.decision")},
            {.hintKey = QStringLiteral("blocks.decision.rationalePlaceholder"),
                .nameKey = QStringLiteral("mac.a11y.field.reasoning"),
                .lines = 4,
                .holds = Holds::detail}},
    };
    static const Form link {
        // An address reads the same in both languages: its hint is not translated.
        .fields = {{.hint = QStringLiteral("https://"),
                       .nameKey = QStringLiteral("mac.a11y.field.address"),
                       .holds = Holds::detail},
            {.hintKey = QStringLiteral("mac.linkTitle"),
                .nameKey = QStringLiteral("mac.a11y.field.linkTitle")}},
    };
    switch (kind) {
    case NewBlockKind::poll:
        return poll;
    case NewBlockKind::checklist:
        return checklist;
    case NewBlockKind::highlight:
        return decision;
    case NewBlockKind::link:
        return link;
    }
    // Reached only for a value outside the enum.
    return poll;
}

int rowLimit(NewBlockKind kind)
{
    return form(kind).rowLimit;
}

bool hasRows(NewBlockKind kind)
{
    return rowLimit(kind) > 0;
}

// Example: {" a ", "", "  "} gives {"a"}; blanks are dropped and the other rows keep their order.
QStringList filled(const QStringList &items)
{
    QStringList kept;
    for (const QString &item : items) {
        const QString text = Block::trimmed(item);
        if (!text.isEmpty())
            kept << text;
    }
    return kept;
}

std::optional<QUrl> url(const QString &typed)
{
    QString text = Block::trimmed(typed);
    if (!text.isEmpty() && !text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    // Tolerant parsing, as typed addresses need: spaces in a path are encoded, a percent-encoded
    // or international host is read as the host it names; a host that cannot be one is refused.
    const QUrl parsed(text);
    if (!parsed.isValid())
        return std::nullopt;
    const QString scheme = parsed.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    if (parsed.host(QUrl::FullyEncoded).isEmpty())
        return std::nullopt;
    return parsed;
}

bool valid(const Input &input)
{
    switch (input.kind) {
    case NewBlockKind::poll:
        // Example: a question with options "Yes" and "  " fails, because only one option is
        // non-blank.
        return !Block::trimmed(input.title).isEmpty() && filled(input.items).size() >= 2;
    case NewBlockKind::checklist:
        return !filled(input.items).isEmpty();
    case NewBlockKind::highlight:
        return !Block::trimmed(input.title).isEmpty();
    case NewBlockKind::link:
        return url(input.detail).has_value();
    }
    return false;
}

JSON content(const Input &input)
{
    switch (input.kind) {
    case NewBlockKind::poll:
        return Block::pollContent(input.title, input.items);
    case NewBlockKind::checklist:
        return Block::checklistContent(input.title, input.items);
    case NewBlockKind::highlight:
        return Block::decisionContent(input.title, input.detail);
    case NewBlockKind::link: {
        // content does not call valid itself; when the address fails, an empty string is stored,
        // so callers check valid first.
        const std::optional<QUrl> address = url(input.detail);
        return Block::linkContent(address ? address->toString(QUrl::FullyEncoded) : QString(), input.title);
    }
    }
    // An empty object for a kind outside the enum.
    return JSON::object(QList<JSON::Member> {});
}

} // namespace tarnu::AddBlockForm
