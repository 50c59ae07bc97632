/*
 * Turns a snapshot of the player's state into text lines in a fixed order, asking nothing of the
 * engine or the broker. Values that may be missing have a fallback text, so the number of lines
 * stays the same whatever is known. Small helpers choose the text after a label, and the engine's
 * line is a constant picked when the program is built.
 */
#include "data/player/playback_diagnostics.h"

#include "data/account/auth/auth_notifier.h"
#include "platform/net/redact.h"
#include "platform/package_info.h"

#include <QUrl>

namespace velmora {

namespace {

QString boolWord(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Being signed in comes before any message; a message shows only otherwise, and a null auth reads
// as not signed in.
QString authLine(const AuthState *auth)
{
    if (auth && auth->signedIn)
        return auth->email.value_or(QStringLiteral("signed in"));
    if (auth && auth->message)
        return *auth->message;
    return QStringLiteral("not signed in");
}

QString providerLine(const IptvProviderPtr &source)
{
    if (!source)
        return QStringLiteral("unknown ");
    return providerKindName(source->kind) + QLatin1Char(' ') + redact(source->server.value_or(QString()));
}

// The host of what plays: a local file has none.
QString hostOf(const QString &url)
{
    if (url.startsWith(QLatin1Char('/')))
        return QString();
    // Strict parsing turns a malformed URL down instead of repairing it; only the host is
    // returned, never the path or query.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return QStringLiteral("unknown");
    return parsed.host();
}

QString leaseLine(const std::optional<StreamLease> &lease)
{
    // A lease that is not brokered reads the same as none.
    if (!lease || !lease->brokered)
        return QStringLiteral("not coordinated");
    return QStringLiteral("active ") + lease->id.value_or(QString());
}

// The standard player's decoding and buffer on this platform.
QString engineLine()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS mpv: VideoToolbox-copy + 128MB buffer");
#else
    return QStringLiteral("Linux mpv: auto-copy + 128MB buffer");
#endif
}

}  // namespace

QString diagnosticsVersion(const PackageInfo &info)
{
    return info.version + QLatin1Char('+') + info.buildNumber;
}

QStringList playbackDiagnosticsLines(const PlaybackDiagnosticsInput &input)
{
    // The lease's URL wins over the resolved one, so the host shown is that of the leased stream.
    const QString streamUrl = input.lease ? input.lease->url : input.resolvedUrl;
    const auto seconds = [](std::chrono::milliseconds ms) {
        // Cuts to whole seconds: 1999 ms shows as 1.
        return QString::number(std::chrono::duration_cast<std::chrono::seconds>(ms).count());
    };
    return {
        QStringLiteral("Build: ") + input.version.value_or(QStringLiteral("loading")),
        QStringLiteral("Server: ") + input.serverUrl.value_or(QStringLiteral("loading")),
        QStringLiteral("Auth: ") + authLine(input.auth),
        QStringLiteral("Provider: ") + providerLine(input.source),
        QStringLiteral("Stream host: ") + hostOf(streamUrl),
        QStringLiteral("Buffering: ") + boolWord(input.buffering) + QStringLiteral("  Playing: ")
            + boolWord(input.playing),
        QStringLiteral("Lease: ") + leaseLine(input.lease),
        QStringLiteral("Position: ") + seconds(input.position) + QStringLiteral("s / ") + seconds(input.duration)
            + QStringLiteral("s"),
        engineLine(),
    };
}

}  // namespace velmora
