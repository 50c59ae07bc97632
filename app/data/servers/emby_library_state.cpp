/*
 * Holds the account token, the service addresses and the LAN probe's outcome for the whole
 * process, each in a function-local static built on first use. The setters replace a slot's whole
 * value and the getters return copies, so an earlier copy does not follow a later change. The
 * first probeLan call with a LAN address starts one request; callers arriving during it wait for
 * the same finished() signal, and later ones read the stored result.
 */
#include "data/servers/emby_library_state.h"

#include "data/servers/server_platform.h"

#include <QCoroSignal>

namespace velmora {

using namespace std::chrono_literals;

namespace {

std::optional<QString> &accountTokenSlot()
{
    static std::optional<QString> token;
    return token;
}

EmbyServices &embyServicesSlot()
{
    static EmbyServices services = EmbyServices::fromBuild();
    return services;
}

// Case is kept, so addresses differing only in letter case count as different; " host// " becomes
// "host".
QString comparable(const QString &url)
{
    QString text = url.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// Any reply that get() returns without throwing counts as reachable; its body is not looked at.
QCoro::Task<bool> requestLan(QString url)
{
    const HttpClient http({.baseUrl = withoutOneTrailingSlash(url),
                           .connectTimeout = 800ms,
                           .sendTimeout = 800ms,
                           .receiveTimeout = 800ms});
    try {
        const QString path = QStringLiteral("/System/Info/Public");
        co_await http.get(path);
        co_return true;
    } catch (const Exception &) {
    }
    co_return false;
}

// The url is taken by value so the coroutine owns it past its first suspension.
QCoro::Task<> runProbe(QString url)
{
    const bool reachable = co_await requestLan(std::move(url));
    EmbyLanProbe &probe = EmbyLanProbe::instance();
    // Stored before the signal, so that whoever finished() resumes already finds the result set.
    probe.result = reachable;
    probe.running = false;
    Q_EMIT probe.finished(reachable);
}

}  // namespace

EmbyLanProbe &EmbyLanProbe::instance()
{
    static EmbyLanProbe probe;
    return probe;
}

void EmbyJellyfinClient::setAccountToken(std::optional<QString> token)
{
    if (token && token->isEmpty())
        token.reset();
    accountTokenSlot() = std::move(token);
}

std::optional<QString> EmbyJellyfinClient::accountToken()
{
    return accountTokenSlot();
}

void EmbyJellyfinClient::setServices(EmbyServices services)
{
    embyServicesSlot() = std::move(services);
}

EmbyServices EmbyJellyfinClient::services()
{
    return embyServicesSlot();
}

EmbyServices EmbyServices::fromBuild()
{
    return {{}, QStringLiteral(VELMORA_LAN_LIBRARY_SERVER_URL).trimmed(), QStringLiteral(VELMORA_EMBY_CONNECT_URL).trimmed()};
}

bool EmbyJellyfinClient::connectOffered()
{
    return !embyServicesSlot().connectServiceUrl.trimmed().isEmpty();
}

bool EmbyJellyfinClient::isLibraryServer(const QString &url)
{
    const QString library = comparable(embyServicesSlot().libraryServerUrl);
    // Without the empty check, a blank url would match a library address not yet set.
    return !library.isEmpty() && comparable(url) == library;
}

QCoro::Task<bool> EmbyJellyfinClient::probeLan()
{
    EmbyLanProbe &probe = EmbyLanProbe::instance();
    if (probe.result)
        co_return *probe.result;
    if (!probe.running) {
        const QString url = embyServicesSlot().lanLibraryServerUrl;
        if (url.isEmpty()) {
            // Stored as a final answer: a LAN address set afterwards is not probed.
            probe.result = false;
            co_return false;
        }
        // Set before the flight starts, so a caller arriving meanwhile joins it.
        probe.running = true;
        // Runs on by itself; its end is announced through finished().
        [[maybe_unused]] auto flight = runProbe(url);
    }
    co_return co_await qCoro(&probe, &EmbyLanProbe::finished);
}

std::optional<bool> EmbyJellyfinClient::lanProbeResult()
{
    return EmbyLanProbe::instance().result;
}

void EmbyJellyfinClient::resetLanProbeForTests()
{
    EmbyLanProbe &probe = EmbyLanProbe::instance();
    probe.result.reset();
    probe.running = false;
}

}  // namespace velmora
