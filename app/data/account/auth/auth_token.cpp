#include "data/account/auth/auth_token.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace velmora {

std::optional<QJsonObject> jwtPayload(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3 || parts.at(0).isEmpty() || parts.at(1).isEmpty())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<double> tokenExpiry(const QString &token)
{
    const auto claims = jwtPayload(token);
    if (!claims)
        return std::nullopt;
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    if (exp.isDouble())
        return exp.toDouble();
    if (exp.isString()) {
        bool ok = false;
        const double seconds = exp.toString().trimmed().toDouble(&ok);
        if (ok)
            return seconds;
    }
    return std::nullopt;
}

bool isTokenValid(const QString &token, const Clock &clock)
{
    const auto exp = tokenExpiry(token);
    return exp && *exp * 1000.0 > double(clock.nowMs());
}

}  // namespace velmora
