// users: the signed-in user's own record.
#include "data/DataSet.h"
#include "functions/Registry.h"

namespace tarnu::devserver {

namespace {

// Name and picture claims longer than these limits are cut to fit. Arguments longer than them are
// rejected instead.
constexpr qsizetype kMaxNameLength = 200;
constexpr qsizetype kMaxUrlLength = 2048;

const QString kUsers = QStringLiteral("users");

// Creates the caller's record from the token's claims when it has none yet; returns its id.
QString ensureUser(FunctionContext &context)
{
    // Without an identity the call throws even when userId is set, so both functions that use this
    // need a token.
    if (!context.identity)
        throw FunctionError(QStringLiteral("Not signed in"));
    // An existing record is returned as it is. Its name and picture are not refreshed from the
    // claims.
    if (!context.userId.isEmpty())
        return context.userId;
    const QJsonObject &claims = context.identity->claims;
    // tokenIdentifier joins the issuer and subject with '|'. For example, issuer "A" and subject
    // "42" give "A|42". Missing claims become empty strings, and only name and picture are
    // shortened.
    QJsonObject user {{QStringLiteral("subject"), context.identity->subject},
        {QStringLiteral("tokenIdentifier"),
            claims.value(QStringLiteral("iss")).toString() + QLatin1Char('|') + context.identity->subject},
        {QStringLiteral("name"), claims.value(QStringLiteral("name")).toString().left(kMaxNameLength)},
        {QStringLiteral("email"), claims.value(QStringLiteral("email")).toString()},
        {QStringLiteral("imageUrl"), claims.value(QStringLiteral("picture")).toString().left(kMaxUrlLength)}};
    // The new id is stored in the context, so later calls in the same context find the user
    // instead of inserting a second record.
    context.userId = context.db.insert(kUsers, user);
    return context.userId;
}

[[maybe_unused]] const bool registered = [] {
    Registry &registry = Registry::shared();

    registry.add({QStringLiteral("users:getMe"), FunctionKind::Query, {},
        [](FunctionContext &context, const QJsonObject &) -> QJsonValue {
            // getMe never creates a record. It returns null when no one is signed in or the id has
            // no row.
            const QJsonObject *user
                = context.userId.isEmpty() ? nullptr : context.db.find(kUsers, context.userId);
            return user ? QJsonValue(*user) : QJsonValue(QJsonValue::Null);
        }});

    registry.add({QStringLiteral("users:ensureUser"), FunctionKind::Mutation, {},
        [](FunctionContext &context, const QJsonObject &) -> QJsonValue {
            // The row is looked up by the id ensureUser has just returned or created.
            return *context.db.find(kUsers, ensureUser(context));
        }});

    registry.add({QStringLiteral("users:syncCurrentUserProfile"), FunctionKind::Mutation,
        {{QStringLiteral("name"), ArgType::String, true},
            {QStringLiteral("imageUrl"), ArgType::String, true}},
        [](FunctionContext &context, const QJsonObject &args) -> QJsonValue {
            // ensureUser runs first, so the caller's record exists before the arguments are
            // checked.
            QJsonObject *user = context.db.find(kUsers, ensureUser(context));
            // Both arguments are trimmed. An empty value leaves the stored field as it is, so a
            // profile field cannot be cleared through this function.
            const QString name = argText(args, QStringLiteral("name")).trimmed();
            const QString imageUrl = argText(args, QStringLiteral("imageUrl")).trimmed();
            // The length limits are checked after trimming, so surrounding spaces do not count
            // toward them.
            if (name.size() > kMaxNameLength)
                throw FunctionError(QStringLiteral("name is too long"));
            if (imageUrl.size() > kMaxUrlLength)
                throw FunctionError(QStringLiteral("imageUrl is too long"));
            if (!name.isEmpty())
                user->insert(QStringLiteral("name"), name);
            if (!imageUrl.isEmpty())
                user->insert(QStringLiteral("imageUrl"), imageUrl);
            return QJsonValue::Null;
        }});
    return true;
}();

} // namespace

} // namespace tarnu::devserver
