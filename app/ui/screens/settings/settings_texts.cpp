#include "ui/screens/settings/settings_texts.h"

#include <algorithm>
#include <cmath>

namespace velmora::settings_text {

QString profilesSubtitle(const AsyncValue<QList<Profile>> &profiles)
{
    if (profiles.isLoading())
        return QStringLiteral("Loading…");
    if (profiles.hasError())
        return QStringLiteral("—");
    const qsizetype count = profiles.valueOrNull()->size();
    if (count <= 1)
        return QStringLiteral("Add a profile to keep favorites separate");
    return QString::number(count) + QStringLiteral(" profiles • tap to switch or manage");
}

TileText accountTile(const AsyncValue<AuthState> &auth)
{
    if (auth.isLoading())
        return {QStringLiteral("Checking…"), {}, false};
    // The account could not be read: a tap reads it again.
    if (auth.hasError())
        return {QStringLiteral("Sync error: ") + auth.errorWords({.item = QStringLiteral("your account"), .server = {}}),
                QStringLiteral("Tap to try again."), true};
    const AuthState &state = *auth.valueOrNull();
    if (state.signedIn) {
        const QString email = state.email.value_or(QString());
        return {email.isEmpty() ? QStringLiteral("Signed in") : email, QStringLiteral("Synced to your Velmorane account"),
                false};
    }
    // A sign-in the server no longer takes says so; the tap leads to the sign-in page either way.
    if (state.message && !state.message->isEmpty())
        return {QStringLiteral("Sign in to sync"), *state.message, true};
    return {QStringLiteral("Sign in to sync"),
            QStringLiteral("Push providers, favorites, recents & resume points to your server."), true};
}

QString switchAccountMessage(const std::optional<QString> &email)
{
    const QString who = email && !email->isEmpty() ? *email : QStringLiteral("this account");
    return QStringLiteral("You will be signed out of ") + who
           + QStringLiteral(". Local providers and downloads stay on this device.");
}

bool plexLinked(const AsyncValue<PlexAccount> &account)
{
    const PlexAccount *linked = account.valueOrNull();
    return linked && linked->signedIn();
}

TileText plexTile(const AsyncValue<PlexAccount> &account, const QString &serviceName)
{
    if (!plexLinked(account))
        return {QStringLiteral("Sign in to ") + serviceName,
                QStringLiteral("Enables your Watchlist and add/remove from any title."), true};
    const QString email = account.valueOrNull()->email.value_or(QString());
    return {email.isEmpty() ? QStringLiteral("Signed in to ") + serviceName : email,
            QStringLiteral("Tap to sign out — disables Watchlist add/remove."), true};
}

QString themeSubtitle(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return QStringLiteral("Light");
    case ThemeMode::Dark: return QStringLiteral("Dark");
    case ThemeMode::System: break;
    }
    return QStringLiteral("Match system");
}

int fontSizePosition(double stored)
{
    return int(std::lround((std::clamp(stored, 18.0, 56.0) - 18.0) / 2.0));
}

double fontSizeAt(int position)
{
    return 18.0 + 2.0 * std::clamp(position, 0, kFontSteps);
}

QString fontSizeLabel(double stored)
{
    return QString::number(std::lround(stored));
}

int opacityPosition(double stored)
{
    return int(std::lround(std::clamp(stored, 0.0, 1.0) * kOpacitySteps));
}

double opacityAt(int position)
{
    return double(std::clamp(position, 0, kOpacitySteps)) / kOpacitySteps;
}

QString opacityLabel(double stored)
{
    return QString::number(std::lround(stored * 100)) + QStringLiteral("%");
}

QString audioLangSubtitle(const QString &stored)
{
    return stored.isEmpty() ? QStringLiteral("No preference") : stored;
}

QString subtitleLangSubtitle(const QString &stored)
{
    if (stored.isEmpty())
        return QStringLiteral("No preference");
    if (stored == QLatin1String("off"))
        return QStringLiteral("Off");
    return stored;
}

QString savedLanguage(const QString &field)
{
    return field.trimmed().toLower();
}

const QList<SpeedChoice> &speedChoices()
{
    static const QList<SpeedChoice> choices{{QStringLiteral("0.5×"), 0.5},  {QStringLiteral("0.75×"), 0.75},
                                            {QStringLiteral("1×"), 1.0},    {QStringLiteral("1.25×"), 1.25},
                                            {QStringLiteral("1.5×"), 1.5},  {QStringLiteral("1.75×"), 1.75},
                                            {QStringLiteral("2×"), 2.0}};
    return choices;
}

QString speedSubtitle(double stored)
{
    return QString::number(stored, 'f', 2) + QStringLiteral("×");
}

QString versionSubtitle(const QString &version, const QString &buildNumber)
{
    return QStringLiteral("Version ") + version + QLatin1Char('+') + buildNumber;
}

QString platformName()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("macOS");
#else
    return QStringLiteral("Linux");
#endif
}

}  // namespace velmora::settings_text
