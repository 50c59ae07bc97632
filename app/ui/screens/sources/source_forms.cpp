/*
 * Checks what is typed into the source forms and builds the provider records from it. The edit
 * checks return a problem text or none, while parseConnectionsText repairs bad input instead of
 * refusing it. checkXtreamAccount judges a panel's reply and throws when the account cannot be
 * used. The record builders do no validation of their own, so the checks have to run before them.
 */
#include "ui/screens/sources/source_forms.h"

#include <algorithm>

#include "data/sources/playlist_address.h"
#include "platform/errors.h"
#include "platform/net/redact.h"

#include <QJsonValue>

namespace velmora {

int parseConnectionsText(const QString &text)
{
    bool ok = false;
    // Text too large for an int fails to parse and so gives the default, whereas "250" parses and
    // is cut to the maximum.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < 1)
        return IptvProvider::defaultConnectionLimit;
    return std::min(value, IptvProvider::maxConnectionLimit);
}

std::optional<QString> editNameProblem(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return QStringLiteral("Enter a name");
    return std::nullopt;
}

std::optional<QString> editPlaylistAddressProblem(const QString &typed)
{
    const QString address = withDefaultScheme(typed);
    if (typed.trimmed().isEmpty() || !startsWithHttp(address))
        return QStringLiteral("Enter a valid http(s) URL");
    if (hasMaskedCredentials(address))
        return playlistAddressLostText();
    return std::nullopt;
}

std::optional<QString> editConnectionsProblem(const QString &typed)
{
    const QString text = typed.trimmed();
    // The digit test refuses "+5", which toInt alone would accept. Digits that overflow make toInt
    // return 0, which the range check below then refuses.
    const bool digits = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    const int value = digits ? text.toInt() : 0;
    if (value < 1 || value > IptvProvider::maxConnectionLimit)
        return QStringLiteral("Enter a whole number from 1 to %1").arg(IptvProvider::maxConnectionLimit);
    return std::nullopt;
}

QString displayNameOr(const QString &typed, const QString &fallback)
{
    const QString name = typed.trimmed();
    return name.isEmpty() ? fallback : name;
}

namespace {

// The text form of a JSON value, so that the number 0 and the text "0" read alike.
QString textForm(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, arrays and objects give an empty text, which never equals "0".
    return {};
}

}  // namespace

void checkXtreamAccount(const QJsonObject &reply)
{
    const QJsonValue info = reply.value(QLatin1String("user_info"));
    if (info.isUndefined() || info.isNull())
        throw Exception(QStringLiteral("Invalid response (no user_info). Check server URL."));
    // A user_info that is not an object reads as an empty one, so auth is undefined and the
    // account passes. Only an auth that reads as "0", number or text, is refused.
    const QJsonValue auth = info.toObject().value(QLatin1String("auth"));
    if (!auth.isUndefined() && !auth.isNull() && textForm(auth) == QLatin1String("0"))
        throw Exception(QStringLiteral("Authentication failed. Check username/password."));
}

QString notAnXtreamPanelMessage(const QString &server)
{
    // The server text is redacted because it ends up in a message the user sees.
    return QStringLiteral("%1 did not answer as an Xtream Codes panel (its reply is not JSON). Check server URL.")
        .arg(redact(server));
}

QString withDefaultScheme(const QString &typed)
{
    const QString address = typed.trimmed();
    if (address.isEmpty() || address.contains(QLatin1String("://")))
        return address;
    return QStringLiteral("http://") + address;
}

bool startsWithHttp(const QString &url)
{
    return url.startsWith(QLatin1String("http"));
}

IptvProvider xtreamRecord(const XtreamForm &form, qint64 nowMs)
{
    IptvProvider p;
    // The id is just the time in milliseconds, so two records need different nowMs values to have
    // different ids.
    p.id = QString::number(nowMs);
    p.name = displayNameOr(form.name, QStringLiteral("Xtream"));
    p.kind = ProviderKind::xtream;
    p.server = form.server.trimmed();
    p.username = form.username.trimmed();
    // Kept exactly as typed, since spaces at either end may belong to the password.
    p.password = form.password;
    p.connectionLimit = parseConnectionsText(form.connections);
    return p;
}

IptvProvider m3uRecord(const QString &name, const QString &url, qint64 nowMs)
{
    IptvProvider p;
    p.id = QString::number(nowMs);
    p.name = displayNameOr(name, QStringLiteral("M3U"));
    p.kind = ProviderKind::m3u;
    // No scheme is added here; a caller that wants one runs the address through withDefaultScheme
    // first.
    p.m3uUrl = url.trimmed();
    return p;
}

IptvProvider mediaServerRecord(ProviderKind kind, const QString &name, const QString &server, const QString &username,
                               const QString &token, const QString &userId, qint64 nowMs)
{
    IptvProvider p;
    p.id = QString::number(nowMs);
    // Any kind other than Jellyfin gets the Emby fallback name, so this builder suits those two
    // kinds only.
    p.name = displayNameOr(name, kind == ProviderKind::jellyfin ? QStringLiteral("Jellyfin") : QStringLiteral("Emby"));
    p.kind = kind;
    p.server = server.trimmed();
    p.username = username.trimmed();
    p.token = token;
    p.userId = userId;
    return p;
}

}  // namespace velmora
