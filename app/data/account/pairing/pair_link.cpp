#include "data/account/pairing/pair_link.h"

#include "data/account/auth/server_url_notifier.h"

#include <QUrlQuery>

namespace velmora {

QString pairDeepLink(const QString &code, const QString &siteBase)
{
    QString base = siteBase.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString prefix = base.isEmpty() ? QStringLiteral("velmora://pair") : base + QStringLiteral("/pair");
    return prefix + QStringLiteral("?code=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

QString pairDeepLink(const QString &code)
{
    return pairDeepLink(code, AccountServerSettings::fromBuild().defaultUrl);
}

std::optional<QString> parsePairCode(const QUrl &uri)
{
    static const QStringList schemes = {QStringLiteral("velmora"), QStringLiteral("https"), QStringLiteral("http")};
    if (!uri.isValid() || !schemes.contains(uri.scheme().toLower()))
        return std::nullopt;
    const bool pairing = uri.host().toLower() == QLatin1String("pair")
                         || uri.path().toLower().contains(QLatin1String("pair"));
    if (!pairing)
        return std::nullopt;
    const QString code = QUrlQuery(uri).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        return std::nullopt;
    return code.toUpper();
}

}  // namespace velmora
