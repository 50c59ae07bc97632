#pragma once

// The AI settings: the key in the credential store ("openai_api_key"), the switches in the device's
// preferences. A key an older version left in the preferences moves to the credential store on first read.

#include "data/ai/ai_settings.h"
#include "platform/services.h"
#include "platform/state/state.h"

namespace velmora {

inline const QString kAiKeyName = QStringLiteral("openai_api_key");

class AiSettingsNotifier : public AsyncNotifier<AiSettings>
{
public:
    QCoro::Task<AiSettings> build(Ref ref);
    // Writes the key (an empty one deletes the credential), then the three switches, then publishes.
    QCoro::Task<> save(AiSettings settings);

private:
    std::shared_ptr<PrefStore> m_prefs;
    std::shared_ptr<CredentialStore> m_credentials;
};

extern const Provider<AiServiceConfig> aiServiceConfigProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, AiServiceConfig);

extern const AsyncNotifierProvider<AiSettingsNotifier> aiSettingsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, AiSettingsNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, AiSettingsNotifier);

}  // namespace velmora
