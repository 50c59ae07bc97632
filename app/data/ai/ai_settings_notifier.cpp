#include "data/ai/ai_settings_notifier.h"

#include "data/store/pref_keys.h"
#include "platform/errors.h"
#include "platform/state/instantiate.h"
#include "platform/store/credential_move.h"

namespace velmora {

namespace {

bool switchOr(const PrefStore &prefs, const PrefKey &key)
{
    try {
        return prefs.getBool(key.text()).value_or(true);
    } catch (const ProgrammingError &) {
        return true;  // a value of another type (written by hand) reads as the default
    }
}

}  // namespace

AiServiceConfig AiServiceConfig::fromBuild()
{
    return {QStringLiteral(VELMORA_AI_BASE_URL), QStringLiteral(VELMORA_AI_DEFAULT_KEY)};
}

QCoro::Task<AiSettings> AiSettingsNotifier::build(Ref ref)
{
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    m_credentials = ref.read(credentialStoreProvider);
    const AiServiceConfig config = ref.read(aiServiceConfigProvider);
    const std::shared_ptr<PrefStore> prefs = m_prefs;
    const std::optional<QString> stored =
        co_await readMovingFromPrefs(prefs, m_credentials, prefkeys::openaiApiKey.text(), kAiKeyName);
    AiSettings settings;
    settings.apiKey = stored && !stored->isEmpty() ? *stored : config.defaultKey;
    settings.enableImages = switchOr(*prefs, prefkeys::aiEnableImages);
    settings.enableText = switchOr(*prefs, prefkeys::aiEnableText);
    settings.enableEmbeddings = switchOr(*prefs, prefkeys::aiEnableEmbeds);
    co_return settings;
}

QCoro::Task<> AiSettingsNotifier::save(AiSettings settings)
{
    auto self = keepAlive();
    co_await future();
    if (settings.apiKey.isEmpty())
        co_await m_credentials->remove(kAiKeyName);
    else
        co_await m_credentials->write(kAiKeyName, settings.apiKey);
    m_prefs->setBool(prefkeys::aiEnableImages.text(), settings.enableImages);
    m_prefs->setBool(prefkeys::aiEnableText.text(), settings.enableText);
    m_prefs->setBool(prefkeys::aiEnableEmbeds.text(), settings.enableEmbeddings);
    m_prefs->sync();
    setData(std::move(settings));
}

const Provider<AiServiceConfig> aiServiceConfigProvider([](Ref) { return AiServiceConfig::fromBuild(); },
                                                        {.name = "aiServiceConfigProvider"});

const AsyncNotifierProvider<AiSettingsNotifier> aiSettingsProvider({.name = "aiSettingsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, AiServiceConfig);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, AiSettingsNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, AiSettingsNotifier);

}  // namespace velmora
