#include "data/subtitles/open_subtitles_repo.h"

#include "data/store/pref_keys.h"
#include "platform/errors.h"
#include "platform/json_values.h"
#include "platform/services.h"
#include "platform/state/instantiate.h"
#include "platform/store/credential_move.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace velmora {

namespace {

const QString kCredentialKey = QStringLiteral("opensubs_api_key");

HttpHeaders keyHeader(const QString &key)
{
    return {{QByteArrayLiteral("Api-Key"), key.toUtf8()}};
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isUndefined() || value.isNull() ? fallback : jsonValueAsText(value);
}

}  // namespace

OpenSubtitlesRepo::OpenSubtitlesRepo(std::shared_ptr<PrefStore> prefs, std::shared_ptr<CredentialStore> credentials,
                                     QString apiKey)
    : m_prefs(std::move(prefs))
    , m_credentials(std::move(credentials))
    , m_apiKey(std::move(apiKey))
{
}

QCoro::Task<std::shared_ptr<OpenSubtitlesRepo>> OpenSubtitlesRepo::load(std::shared_ptr<PrefStore> prefs,
                                                                        std::shared_ptr<CredentialStore> credentials)
{
    const std::optional<QString> key =
        co_await readMovingFromPrefs(prefs, credentials, prefkeys::openSubtitlesApiKey.text(), kCredentialKey);
    co_return std::make_shared<OpenSubtitlesRepo>(prefs, credentials, key.value_or(QString()));
}

QCoro::Task<> OpenSubtitlesRepo::setApiKey(QString key)
{
    const QString trimmed = key.trimmed();
    co_await m_credentials->write(kCredentialKey, trimmed);
    m_apiKey = trimmed;
}

bool OpenSubtitlesRepo::hasServiceAddress() const
{
    return !m_prefs->getString(prefkeys::openSubtitlesBaseUrl.text()).value_or(QString()).trimmed().isEmpty();
}

HttpClient OpenSubtitlesRepo::client() const
{
    const QString base = m_prefs->getString(prefkeys::openSubtitlesBaseUrl.text()).value_or(QString()).trimmed();
    if (base.isEmpty())
        throw Exception(kNoServiceAddress);
    return HttpClient({.baseUrl = base,
                       .headers = {{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Velmora v1")}},
                       .connectTimeout = kConnectTimeout,
                       .receiveTimeout = m_receiveTimeout});
}

QList<OpenSubtitlesResult> OpenSubtitlesRepo::parseResults(const QJsonObject &reply, const QString &languages)
{
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        return {};
    if (!data.isArray())
        throw ProgrammingError(QStringLiteral("OpenSubtitles reply: \"data\" is not a list"));
    QList<OpenSubtitlesResult> results;
    for (const QJsonValue &hit : data.toArray()) {
        const QJsonValue attributes = hit.toObject().value(QStringLiteral("attributes"));
        if (!attributes.isObject())
            throw ProgrammingError(QStringLiteral("OpenSubtitles reply: a hit without \"attributes\""));
        const QJsonObject fields = attributes.toObject();
        OpenSubtitlesResult result;
        const QJsonArray files = fields.value(QStringLiteral("files")).toArray();
        if (!files.isEmpty())
            result.fileId = jsonValueAsInt(files.first().toObject().value(QStringLiteral("file_id")));
        result.language = textOr(fields.value(QStringLiteral("language")), languages);
        result.release = textOr(fields.value(QStringLiteral("release")), QString());
        results.append(result);
    }
    return results;
}

QCoro::Task<QList<OpenSubtitlesResult>> OpenSubtitlesRepo::search(QString languages, QString query) const
{
    if (!isConfigured())
        throw Exception(QStringLiteral("OpenSubtitles API key not configured"));
    const HttpClient http = client();
    RequestOptions request{.query = {{QStringLiteral("query"), query}, {QStringLiteral("languages"), languages}},
                           .headers = keyHeader(m_apiKey)};
    const HttpResponse reply = co_await http.get(QStringLiteral("/subtitles"), std::move(request));
    co_return parseResults(reply.jsonObject(), languages);
}

QCoro::Task<QString> OpenSubtitlesRepo::resolveDownload(qint64 fileId) const
{
    const HttpClient http = client();
    HttpBody body = HttpBody::json(QJsonObject{{QStringLiteral("file_id"), fileId}});
    RequestOptions request{.headers = keyHeader(m_apiKey)};
    const HttpResponse reply = co_await http.post(QStringLiteral("/download"), std::move(body), std::move(request));
    const QJsonValue link = reply.jsonObject().value(QStringLiteral("link"));
    if (!link.isString() || link.toString().isEmpty())
        throw Exception(QStringLiteral("OpenSubtitles gave no download link"));
    // The engine opens whatever it is given; a remote reply must not name a local file.
    const QUrl url(link.toString());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw Exception(QStringLiteral("OpenSubtitles gave a download link that is not http or https"));
    co_return link.toString();
}

const FutureProvider<std::shared_ptr<OpenSubtitlesRepo>> openSubtitlesProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<OpenSubtitlesRepo>> {
        auto prefs = co_await ref.watchAsync(sharedPrefsProvider);
        co_return co_await OpenSubtitlesRepo::load(prefs, ref.watch(credentialStoreProvider));
    },
    {.name = "openSubtitlesProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<OpenSubtitlesRepo>);

}  // namespace velmora
