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

inline const AsyncNotifierProvider<ThemeModeController> themeModeProvider({.name = "themeModeProvider"});

// Television mode selects the television-style home for "/"; this system never turns it on.
inline const FutureProvider<bool> isTvModeProvider([](Ref) -> QCoro::Task<bool> { co_return false; },
                                                   {.name = "isTvModeProvider"});

}  // namespace velmora
