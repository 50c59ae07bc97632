#pragma once

// Source records for tests, with defaults and fluent setters:
//   const IptvProvider a = sources::xtream("a", server.url("/"), "alice").connectionLimit(2);
//   const IptvProviderPtr m = sources::m3u("m", url).name("Playlist").ptr();
//   const IptvProvider j = sources::mediaServer(ProviderKind::jellyfin, "j", emby.url(), token, userId);
// The name defaults to the id; an Xtream source's password to "pw".

#include "data/sources/iptv_provider.h"

#include <QString>

#include <optional>

namespace velmora::test {

class SourceBuilder
{
public:
    explicit SourceBuilder(ProviderKind kind, const QString &id);

    SourceBuilder &name(const QString &name);
    SourceBuilder &server(const QString &server);
    SourceBuilder &username(const QString &username);
    SourceBuilder &password(std::optional<QString> password);
    SourceBuilder &connectionLimit(int limit);
    SourceBuilder &m3uUrl(const QString &url);
    SourceBuilder &shared(bool shared = true);
    SourceBuilder &signedIn(const QString &token, std::optional<QString> userId = std::nullopt);

    [[nodiscard]] IptvProvider build() const { return m_source; }
    [[nodiscard]] IptvProviderPtr ptr() const { return std::make_shared<const IptvProvider>(m_source); }
    operator IptvProvider() const { return m_source; }

private:
    IptvProvider m_source;
};

namespace sources {

[[nodiscard]] SourceBuilder xtream(const QString &id, const QString &server, const QString &username);
[[nodiscard]] SourceBuilder m3u(const QString &id, const QString &url);
// An Emby, Jellyfin or Plex server signed in with token (and, for Emby and Jellyfin, the user's id).
[[nodiscard]] SourceBuilder mediaServer(ProviderKind kind, const QString &id, const QString &server, const QString &token,
                                        std::optional<QString> userId = std::nullopt);

}  // namespace sources

}  // namespace velmora::test
