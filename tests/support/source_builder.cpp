/*
 * Builds one source record for tests: the constructor sets the id, name and kind, and the setters
 * overwrite parts of the same m_source and return *this, so calls chain and the last one for a
 * field wins. The sources functions start such a chain with what each kind of source needs and
 * return the builder, which a test can still change.
 */
#include "source_builder.h"

namespace velmora::test {

SourceBuilder::SourceBuilder(ProviderKind kind, const QString &id)
{
    m_source.id = id;
    m_source.name = id;
    m_source.kind = kind;
}

SourceBuilder &SourceBuilder::name(const QString &name)
{
    m_source.name = name;
    return *this;
}

SourceBuilder &SourceBuilder::server(const QString &server)
{
    m_source.server = server;
    return *this;
}

SourceBuilder &SourceBuilder::username(const QString &username)
{
    m_source.username = username;
    return *this;
}

SourceBuilder &SourceBuilder::password(std::optional<QString> password)
{
    m_source.password = std::move(password);
    return *this;
}

SourceBuilder &SourceBuilder::connectionLimit(int limit)
{
    m_source.connectionLimit = limit;
    return *this;
}

SourceBuilder &SourceBuilder::m3uUrl(const QString &url)
{
    m_source.m3uUrl = url;
    return *this;
}

SourceBuilder &SourceBuilder::shared(bool shared)
{
    m_source.shared = shared;
    return *this;
}

// Sets both fields together, so leaving out userId clears one set earlier.
SourceBuilder &SourceBuilder::signedIn(const QString &token, std::optional<QString> userId)
{
    m_source.token = token;
    m_source.userId = std::move(userId);
    return *this;
}

namespace sources {

SourceBuilder xtream(const QString &id, const QString &server, const QString &username)
{
    // The chain ends in a reference to the temporary builder, and the return copies it before the
    // temporary is gone.
    return SourceBuilder(ProviderKind::xtream, id).server(server).username(username).password(QStringLiteral("pw"));
}

SourceBuilder m3u(const QString &id, const QString &url)
{
    return SourceBuilder(ProviderKind::m3u, id).m3uUrl(url);
}

SourceBuilder mediaServer(ProviderKind kind, const QString &id, const QString &server, const QString &token,
                          std::optional<QString> userId)
{
    return SourceBuilder(kind, id).server(server).signedIn(token, std::move(userId));
}

}  // namespace sources

}  // namespace velmora::test
