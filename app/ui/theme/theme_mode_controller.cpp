/*
 * Loads the theme mode from the preference store and writes changes back under one key. build()
 * fetches the store that set() later writes through.
 */
#include "ui/theme/theme_mode_controller.h"

namespace velmora {

namespace {
const QString kKey = QStringLiteral("theme_mode.v1");
}

QCoro::Task<ThemeMode> ThemeModeController::build(Ref ref)
{
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    co_return themeModeFromText(m_prefs->getString(kKey).value_or(QString()));
}

QCoro::Task<> ThemeModeController::set(ThemeMode mode)
{
    auto self = keepAlive();
    // m_prefs is assigned in build(), so a set() issued during start-up has to wait for it.
    co_await future();
    m_prefs->setString(kKey, themeModeText(mode));
    // Synced before setData(), so listeners hear of the mode after the write.
    m_prefs->sync();
    setData(mode);
}

const AsyncNotifierProvider<ThemeModeController> themeModeProvider({.name = "themeModeProvider"});

const FutureProvider<bool> isTvModeProvider([](Ref) -> QCoro::Task<bool> { co_return false; },
                                            {.name = "isTvModeProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, bool);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ThemeModeController::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ThemeModeController);

}  // namespace velmora
