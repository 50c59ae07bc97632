#pragma once

// What the settings page's tiles and controls say and which slider step shows a stored value: plain
// functions, so the rules are tested without a window.

#include "data/account/auth/auth_notifier.h"
#include "data/profiles/profile.h"
#include "data/servers/plex_account.h"
#include "platform/state/async_value.h"
#include "ui/theme/app_theme.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora::settings_text {

inline const QString kTabs[] = {QStringLiteral("Profiles"), QStringLiteral("Providers"), QStringLiteral("Cloud"),
                                QStringLiteral("Plex"),     QStringLiteral("Playback"),  QStringLiteral("AI"),
                                QStringLiteral("Security"), QStringLiteral("About")};

[[nodiscard]] QString profilesSubtitle(const AsyncValue<QList<Profile>> &profiles);

struct TileText
{
    QString title;
    QString subtitle;
    bool tappable = false;
};
[[nodiscard]] TileText accountTile(const AsyncValue<AuthState> &auth);
[[nodiscard]] QString switchAccountMessage(const std::optional<QString> &email);

// A loading or failed account counts as not linked.
[[nodiscard]] bool plexLinked(const AsyncValue<PlexAccount> &account);
[[nodiscard]] TileText plexTile(const AsyncValue<PlexAccount> &account, const QString &serviceName);

[[nodiscard]] QString themeSubtitle(ThemeMode mode);

// The font-size slider runs from 18 to 56 in steps of 2: positions 0 to 19.
inline constexpr int kFontSteps = 19;
[[nodiscard]] int fontSizePosition(double stored);
[[nodiscard]] double fontSizeAt(int position);
[[nodiscard]] QString fontSizeLabel(double stored);
// The opacity slider runs from 0 to 1 in steps of 0.1: positions 0 to 10.
inline constexpr int kOpacitySteps = 10;
[[nodiscard]] int opacityPosition(double stored);
[[nodiscard]] double opacityAt(int position);
[[nodiscard]] QString opacityLabel(double stored);

inline constexpr qint64 kTextColors[] = {0xFFFFFFFF, 0xFFFFEB3B, 0xFFFF6A4A, 0xFF80DEEA};

[[nodiscard]] QString audioLangSubtitle(const QString &stored);
[[nodiscard]] QString subtitleLangSubtitle(const QString &stored);
// A "Save" of the language dialog: the field trimmed and in lower case.
[[nodiscard]] QString savedLanguage(const QString &field);

struct SpeedChoice
{
    QString label;
    double value;
};
[[nodiscard]] const QList<SpeedChoice> &speedChoices();
[[nodiscard]] QString speedSubtitle(double stored);

[[nodiscard]] QString versionSubtitle(const QString &version, const QString &buildNumber);
// The name of the platform the interface runs on, as the build platform calls itself.
[[nodiscard]] QString platformName();

}  // namespace velmora::settings_text
