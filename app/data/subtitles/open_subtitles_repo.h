#pragma once

// The OpenSubtitles REST client: the user's API key (kept in the credential store), searching for
// subtitles and resolving a hit's file to its download link. Downloading and parsing the file is the
// media engine's job. The service's address is a device preference, empty until the user sets one, and
// no key is built in.

#include "platform/net/http_client.h"
#include "platform/state/instantiate.h"
#include "platform/state/state.h"
#include "platform/store/credential_store.h"
#include "platform/store/pref_store.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace velmora {

struct OpenSubtitlesResult
{
    qint64 fileId = 0;  // the hit's first file, 0 when it lists none
    QString language;
    QString release;

    bool operator==(const OpenSubtitlesResult &) const = default;
};

class OpenSubtitlesRepo
{
public:
    static constexpr auto kConnectTimeout = std::chrono::seconds(10);
    static constexpr auto kReceiveTimeout = std::chrono::seconds(30);

    // apiKey is what the credential store held when the repository was built.
    OpenSubtitlesRepo(std::shared_ptr<PrefStore> prefs, std::shared_ptr<CredentialStore> credentials,
                      QString apiKey);

    // Reads the key, moving one an older version left in the preferences first.
    [[nodiscard]] static QCoro::Task<std::shared_ptr<OpenSubtitlesRepo>> load(std::shared_ptr<PrefStore> prefs,
                                                                             std::shared_ptr<CredentialStore> credentials);

    // Shorter waits for tests of a service that hangs.
    void setReceiveTimeout(std::chrono::milliseconds timeout) { m_receiveTimeout = timeout; }

    [[nodiscard]] const QString &apiKey() const { return m_apiKey; }
    [[nodiscard]] bool isConfigured() const { return !m_apiKey.isEmpty(); }
    // Whether the service's address is set (the preference "opensubs_base_url"); without it nothing is asked.
    [[nodiscard]] bool hasServiceAddress() const;
    // What a user is told when the address is missing: what to set, and where.
    static inline const QString kNoServiceAddress = QStringLiteral(
        "Subtitle search needs the OpenSubtitles service address: set the preference \"opensubs_base_url\" "
        "in this device's settings file");
    // Stores the key trimmed; completes once the credential store has it.
    [[nodiscard]] QCoro::Task<> setApiKey(QString key);

    // The hits in the service's order. Fails without a key (no request) and on any failure of the request.
    [[nodiscard]] QCoro::Task<QList<OpenSubtitlesResult>> search(QString languages, QString query) const;
    // The file's download link; only http and https links are given out.
    [[nodiscard]] QCoro::Task<QString> resolveDownload(qint64 fileId) const;

    // The hits of a search reply; a missing "data" is no hits, any other shape a ProgrammingError.
    [[nodiscard]] static QList<OpenSubtitlesResult> parseResults(const QJsonObject &reply, const QString &languages);

private:
    [[nodiscard]] HttpClient client() const;

    std::shared_ptr<PrefStore> m_prefs;
    std::shared_ptr<CredentialStore> m_credentials;
    QString m_apiKey;
    std::chrono::milliseconds m_receiveTimeout = kReceiveTimeout;
};

extern const FutureProvider<std::shared_ptr<OpenSubtitlesRepo>> openSubtitlesProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<OpenSubtitlesRepo>);

}  // namespace velmora
