#pragma once

// The theme mode the user picked ("theme_mode.v1") and the television-mode flag.

#include "platform/services.h"
#include "platform/state/state.h"
#include "ui/theme/app_theme.h"

namespace velmora {

class ThemeModeController : public AsyncNotifier<ThemeMode>
{
public:
    QCoro::Task<ThemeMode> build(Ref ref);
    // Writes the mode, then publishes it.
    QCoro::Task<> set(ThemeMode mode);

private:
    std::shared_ptr<PrefStore> m_prefs;
};

extern const AsyncNotifierProvider<ThemeModeController> themeModeProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, ThemeModeController::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, ThemeModeController);

// Television mode selects the television-style home for "/"; this system never turns it on.
extern const FutureProvider<bool> isTvModeProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, bool);

}  // namespace velmora
