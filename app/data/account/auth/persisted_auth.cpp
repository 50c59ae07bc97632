#include "data/account/auth/persisted_auth.h"

#include "data/account/auth/account_record.h"
#include "platform/store/credential_move.h"

#include <QJsonDocument>

namespace velmora {

namespace {

const QString kToken = QStringLiteral("token");
const QString kModel = QStringLiteral("model");

std::optional<QJsonObject> entryObject(const PrefStore &prefs)
{
    const std::optional<QString> text = prefs.getString(kAuthPrefKey);
    if (!text)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

void writeEntry(PrefStore &prefs, const QJsonObject &entry)
{
    prefs.setJson(kAuthPrefKey, entry, {"token", "model"});
}

}  // namespace

QCoro::Task<std::optional<PersistedSignIn>> readPersistedSignIn(std::shared_ptr<PrefStore> prefs,
                                                               std::shared_ptr<CredentialStore> credentials)
{
    std::optional<QJsonObject> entry = entryObject(*prefs);
    if (!entry)
        co_return std::nullopt;
    std::optional<QString> legacy;
    if (entry->value(kToken).isString())
        legacy = entry->value(kToken).toString();
    const std::optional<QString> token = co_await adoptCredential(credentials, kAuthTokenCredentialKey, legacy);
    if (entry->contains(kToken)) {
        entry->remove(kToken);
        writeEntry(*prefs, *entry);
    }
    const QJsonValue model = entry->value(kModel);
    if (!token || token->isEmpty() || !model.isObject())
        co_return std::nullopt;
    co_return PersistedSignIn{*token, model.toObject()};
}

QCoro::Task<> writePersistedSignIn(std::shared_ptr<PrefStore> prefs, std::shared_ptr<CredentialStore> credentials,
                                   PersistedSignIn signIn)
{
    co_await credentials->write(kAuthTokenCredentialKey, signIn.token);
    writeEntry(*prefs, QJsonObject{{kModel, withoutSecretFields(signIn.model)}});
    prefs->sync();
}

QCoro::Task<> removePersistedSignIn(std::shared_ptr<PrefStore> prefs, std::shared_ptr<CredentialStore> credentials)
{
    prefs->remove(kAuthPrefKey);
    prefs->sync();
    co_await credentials->remove(kAuthTokenCredentialKey);
}

}  // namespace velmora
