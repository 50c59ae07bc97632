#pragma once

// The account server's base URL ("pb_server_url"), with the default and the retired addresses that the
// build sets (both may be empty).

#include "platform/services.h"
#include "platform/state/state.h"

#include <QString>
#include <QStringList>

namespace velmora {

inline const QString kServerUrlPrefKey = QStringLiteral("pb_server_url");

struct AccountServerSettings
{
    QString defaultUrl;
    QStringList retiredUrls;   // each former server with and without its trailing "/"

    // From the build: VELMORA_ACCOUNT_SERVER_URL and VELMORA_RETIRED_ACCOUNT_SERVERS (blank-separated).
    [[nodiscard]] static AccountServerSettings fromBuild();
};

extern const Provider<AccountServerSettings> accountServerSettingsProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, AccountServerSettings);

class ServerUrlNotifier : public AsyncNotifier<QString>
{
public:
    // The stored URL; the default when absent; the default, written back, for a retired address.
    QCoro::Task<QString> build(Ref ref);
    // Stores the URL as given (trimming and refusing empty text is the settings screen's), publishes it
    // and rebuilds the account connection.
    QCoro::Task<> set(QString url);

private:
    std::shared_ptr<PrefStore> m_prefs;
};

extern const AsyncNotifierProvider<ServerUrlNotifier> serverUrlProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, ServerUrlNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, ServerUrlNotifier);

}  // namespace velmora
