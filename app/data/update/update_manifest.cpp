#include "data/update/update_manifest.h"

#include "platform/errors.h"
#include "platform/json_values.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <limits>

namespace velmora {

namespace {

[[noreturn]] void refuseManifest(const QString &why)
{
    throw ProgrammingError(QStringLiteral("Update manifest: %1").arg(why));
}

QString requiredText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        refuseManifest(QStringLiteral("\"%1\" is missing or not a text").arg(key));
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        refuseManifest(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

}  // namespace

UpdateManifest UpdateManifest::fromJson(const QJsonObject &json)
{
    UpdateManifest manifest;
    const qint64 build = jsonValueAsInt(json.value(QLatin1String("buildNumber")));
    // Too large a number is the reply's fault, as one past 64 bits is.
    if (build < std::numeric_limits<int>::min() || build > std::numeric_limits<int>::max())
        throw Exception(QStringLiteral("Update manifest: \"buildNumber\" is out of range"), Recovery::Permanent);
    manifest.buildNumber = int(build);
    manifest.versionName = requiredText(json, QStringLiteral("versionName"));
    manifest.url = requiredText(json, QStringLiteral("url"));
    manifest.notes = optionalText(json, QStringLiteral("notes"));

    if (json.contains(QLatin1String("sizeBytes"))) {
        const QJsonValue size = json.value(QLatin1String("sizeBytes"));
        if (!size.isDouble())
            refuseManifest(QStringLiteral("\"sizeBytes\" is not a number"));
        // A size that cannot be a file's is no limit to hold a download to.
        const double bytes = std::floor(size.toDouble());
        if (bytes >= 1 && bytes < 9.0e18)
            manifest.sizeBytes = qint64(bytes);
    }

    const QUrl url(manifest.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        refuseManifest(QStringLiteral("the download is not an https address"));

    if (const std::optional<QString> sum = optionalText(json, QStringLiteral("sha256"))) {
        static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{64}")));
        if (!hex.match(*sum).hasMatch())
            refuseManifest(QStringLiteral("\"sha256\" is not 64 hex digits"));
        manifest.sha256 = sum->toLower();
    }
    return manifest;
}

}  // namespace velmora
