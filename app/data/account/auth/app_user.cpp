#include "data/account/auth/app_user.h"

#include "data/account/auth/account_record.h"

namespace velmora {

namespace {

std::optional<QString> optionalRecordText(const QJsonObject &record, const QString &field)
{
    QString text = recordText(record, field);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

}  // namespace

XtreamFallback XtreamFallback::fromBuild()
{
    return {QStringLiteral(VELMORA_FALLBACK_XTREAM_SERVER), QStringLiteral(VELMORA_FALLBACK_XTREAM_USER),
            QStringLiteral(VELMORA_FALLBACK_XTREAM_PASS)};
}

AppUser AppUser::fromRecord(const QJsonObject &record)
{
    return AppUser{recordText(record, QStringLiteral("email")),
                   recordText(record, QStringLiteral("name")),
                   optionalRecordText(record, QStringLiteral("emby_user")),
                   optionalRecordText(record, QStringLiteral("emby_pass")),
                   optionalRecordText(record, QStringLiteral("xtream_server")),
                   optionalRecordText(record, QStringLiteral("xtream_user")),
                   optionalRecordText(record, QStringLiteral("xtream_pass")),
                   recordBool(record, QStringLiteral("live_tv_enabled")),
                   recordBool(record, QStringLiteral("library_enabled"))};
}

std::optional<XtreamAccount> AppUser::effectiveXtream(const XtreamFallback &fallback) const
{
    if (!liveTvEnabled)
        return std::nullopt;
    XtreamAccount account{xtreamPass.value_or(fallback.password), xtreamServer.value_or(fallback.server),
                          xtreamUser.value_or(fallback.user)};
    if (account.password.isEmpty() || account.server.isEmpty() || account.user.isEmpty())
        return std::nullopt;
    return account;
}

}  // namespace velmora
