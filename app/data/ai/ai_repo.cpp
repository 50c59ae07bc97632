/*
 * Turns requests for text, vectors and images into calls to the AI service, with a lasting cache
 * in front. Each public operation checks its gate, derives a preference key from a hash of its
 * inputs, looks there first, and only on a miss goes through post(), the one place that touches
 * the network. Successful answers are stored before they are returned; failures are not, so a
 * later call tries again. The settings are fixed at construction, and the provider at the end
 * builds the repository from the loaded settings. Operations that use members after a wait hold a
 * shared_ptr to the repository, so a shared_ptr must own it.
 */
#include "data/ai/ai_repo.h"

#include "data/ai/ai_replies.h"
#include "data/ai/ai_settings_notifier.h"
#include "data/store/pref_keys.h"
#include "platform/digest.h"
#include "platform/net/http_client.h"
#include "platform/state/instantiate.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>

#include <cmath>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// One client for every repository: the settings change the headers, not the connection. A generated image
// or a long answer takes longer than an account call, and the service says nothing until it is done.
const HttpClient &sharedClient()
{
    static const HttpClient client(
        {.connectTimeout = 20s, .receiveTimeout = 60s, .deadline = 3min, .idleTimeout = 60s});
    return client;
}

// A preference that cannot be read counts as a cache miss, so the caller asks the service instead
// of failing.
std::optional<QString> storedText(const PrefStore &prefs, const QString &key)
{
    try {
        return prefs.getString(key);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

AiRepo::AiRepo(AiSettings settings, AiServiceConfig service, std::shared_ptr<PrefStore> prefs, QString imageFolder,
               std::shared_ptr<Clock> clock)
    : m_settings(std::move(settings))
    , m_service(std::move(service))
    , m_prefs(std::move(prefs))
    , m_imageFolder(std::move(imageFolder))
    , m_clock(std::move(clock))
{
}

// These digits become part of stored preference keys and image file names. Changing the algorithm,
// the length or the text passed in makes earlier answers unreachable, and they would be requested
// and paid for again.
QString AiRepo::hash(const QString &text)
{
    return sha1Hex(text).left(16);
}

// Without a service address nothing can be asked, whatever the key.
bool AiRepo::textOpen() const
{
    return m_settings.configured() && m_settings.enableText && !m_service.baseUrl.isEmpty();
}

// Covers both embed() and embedBatch(), and is checked before their cache lookup, so vectors
// already stored are withheld too while it is closed.
bool AiRepo::embeddingsOpen() const
{
    return m_settings.configured() && m_settings.enableEmbeddings && !m_service.baseUrl.isEmpty();
}

bool AiRepo::imagesOpen() const
{
    return m_settings.configured() && m_settings.enableImages && !m_service.baseUrl.isEmpty();
}

// The path must begin with a slash, as it is appended to the base address unchanged. Any JSON
// object is passed on, whatever its fields; the readers in ai_replies decide whether it has the
// expected shape. The arguments are taken by value because a coroutine may outlive its caller's
// temporaries.
QCoro::Task<std::optional<QJsonObject>> AiRepo::post(QString path, QJsonObject body) const
{
    const QString url = m_service.baseUrl + path;
    RequestOptions request;
    // The key travels with each request rather than with the client, which is why repositories
    // with different settings can share one connection pool.
    request.headers = {{"Authorization", "Bearer " + m_settings.apiKey.toUtf8()}, {"Content-Type", "application/json"}};
    const HttpBody payload = HttpBody::json(body);
    // Connection errors and unparsable bodies both end here as nothing, which keeps the promise
    // that no operation fails. Callers cannot tell the causes apart.
    try {
        const HttpResponse reply = co_await sharedClient().post(url, payload, request);
        const QJsonDocument doc = reply.json();
        if (!doc.isObject())
            co_return std::nullopt;
        co_return doc.object();
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> AiRepo::chat(QString system, QString user) const
{
    const QJsonArray messages{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}},
                              QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), user}}};
    // All text features share this body. The 80-token cap bounds the reply, the longest of which
    // is requested at no more than 35 words.
    const QJsonObject body{{QStringLiteral("model"), QStringLiteral("gpt-4o-mini")},
                           {QStringLiteral("messages"), messages},
                           {QStringLiteral("temperature"), 0.6},
                           {QStringLiteral("max_tokens"), 80}};
    const std::optional<QJsonObject> reply = co_await post(QStringLiteral("/v1/chat/completions"), body);
    if (!reply)
        co_return std::nullopt;
    co_return chatContent(*reply);
}

QCoro::Task<std::optional<QString>> AiRepo::cachedText(QString key, QString system, QString user)
{
    // Keeps the repository, and with it m_prefs, alive until the answer is stored, even if the
    // provider has replaced it during the wait.
    auto self = shared_from_this();
    if (std::optional<QString> cached = storedText(*m_prefs, key))
        co_return cached;
    std::optional<QString> answer = co_await chat(std::move(system), std::move(user));
    // Only a real answer is stored. Storing a failure would make it permanent, since entries carry
    // no expiry.
    if (answer)
        m_prefs->setString(key, *answer);
    co_return answer;
}

QCoro::Task<std::optional<QString>> AiRepo::synopsis(QString channel, QString title)
{
    // The gate comes before the cache, so switching text off also hides synopses that were stored
    // earlier.
    if (!textOpen())
        co_return std::nullopt;
    // Channel "One" and title "News" hash as "syn|One|News|". The prompt wording is not part of
    // the key, so editing it affects only titles without a stored answer. The trailing bar must
    // stay for existing entries to be found.
    const QString key = prefkeys::aiSynopsisCache.of(hash(QStringLiteral("syn|") + channel + u'|' + title + u'|'));
    const QString system = QStringLiteral(
        "You write a single ≤ 30-word programme synopsis suitable for a TV guide. Neutral, factual, no marketing "
        "fluff. If you are not reasonably sure about a real show, write a generic one-line description based on "
        "title and genre. Never invent specific episode plot details.");
    const QString user = QStringLiteral("Title: ") + title + QStringLiteral("\nChannel: ") + channel;
    co_return co_await cachedText(key, system, user);
}

QCoro::Task<std::optional<QString>> AiRepo::blurb(QString reason, QString title)
{
    if (!textOpen())
        co_return std::nullopt;
    // The "blurb|" prefix keeps these entries apart from those of tonightPitch(), which uses the
    // same preference family with "tonight|".
    const QString key = prefkeys::aiBlurbCache.of(hash(QStringLiteral("blurb|") + reason + u'|' + title));
    const QString system = QStringLiteral(
        "You write extremely concise (≤ 12 words), warm, streaming-service recommendation blurbs. No emojis. No quotes.");
    const QString user = QStringLiteral("In one sentence, explain why someone who ") + reason + QStringLiteral(" might enjoy \"") + title + QStringLiteral("\".");
    co_return co_await cachedText(key, system, user);
}

QCoro::Task<std::optional<QString>> AiRepo::tonightPitch(QStringList continueTitles, QStringList libraryTitles)
{
    if (!textOpen())
        co_return std::nullopt;
    const QStringList recent = continueTitles.mid(0, 5);
    // The local date is part of the cache key, so the first call after local midnight asks for a
    // new pitch, while repeated calls on one day with the same lists reuse the stored one.
    const QString today = m_clock->now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    // The cache text takes 8 library titles while the message sends 10.
    const QString cacheText = QStringLiteral("tonight|") + today + QStringLiteral("||") + recent.join(u',') + u'|' + libraryTitles.mid(0, 8).join(u',');
    const QString key = prefkeys::aiBlurbCache.of(hash(cacheText));
    const QString system = QStringLiteral(
        "You are a warm, opinionated film/TV concierge. In ≤ 35 words and no emojis, recommend ONE specific title "
        "for tonight from the user's lists. Mention it by name, give one short reason. If the user has "
        "continue-watching items, prefer those. No quotes around titles, no Markdown.");
    const QString user = QStringLiteral("My continue-watching: ") + recent.join(QStringLiteral(", ")) + QStringLiteral("\nSome titles in my library: ") +
                         libraryTitles.mid(0, 10).join(QStringLiteral(", "));
    co_return co_await cachedText(key, system, user);
}

// Separates two kinds of miss: with no stored text, unreadable is left untouched; with text that
// is not a list of numbers, it is set to true. The caller must initialise the flag to false.
std::optional<Embedding> AiRepo::storedVector(const QString &key, bool *unreadable) const
{
    const std::optional<QString> text = storedText(*m_prefs, key);
    if (!text)
        return std::nullopt;
    std::optional<Embedding> vector = vectorFromJson(text->toUtf8());
    if (!vector && unreadable)
        *unreadable = true;
    return vector;
}

// Writes a plain JSON list of numbers, the form vectorFromJson() expects when storedVector() reads
// it back.
void AiRepo::storeVector(const QString &key, const Embedding &vector)
{
    QJsonArray array;
    for (double x : vector)
        array.append(x);
    m_prefs->setJson(key, array);
}

QCoro::Task<std::optional<Embedding>> AiRepo::embed(QString text)
{
    auto self = shared_from_this();
    const QString input = text.trimmed();
    if (!embeddingsOpen() || input.isEmpty())
        co_return std::nullopt;
    // The trimmed text is both hashed and sent, so outer spaces make no difference, and
    // embedBatch() finds the same entry for the same text.
    const QString key = prefkeys::aiEmbeddingCache.of(hash(input));
    // No flag is passed here, so a stored entry that does not parse is treated as absent and
    // overwritten by the new vector.
    if (std::optional<Embedding> cached = storedVector(key))
        co_return cached;
    const QJsonObject body{{QStringLiteral("model"), QStringLiteral("text-embedding-3-small")},
                           {QStringLiteral("input"), input}};
    const std::optional<QJsonObject> reply = co_await post(QStringLiteral("/v1/embeddings"), body);
    if (!reply)
        co_return std::nullopt;
    const std::optional<QList<Embedding>> vectors = embeddingVectors(*reply, 1);
    if (!vectors)
        co_return std::nullopt;
    storeVector(key, vectors->first());
    co_return vectors->first();
}

QCoro::Task<QList<std::optional<Embedding>>> AiRepo::embedBatch(QStringList texts)
{
    auto self = shared_from_this();
    // Created at full size with every slot empty, so each early exit or failed batch still returns
    // one slot per text.
    QList<std::optional<Embedding>> slots(texts.size());
    if (!embeddingsOpen())
        co_return slots;
    // Holds positions in texts, not the texts themselves, so that answers find their way back to
    // the right slots. For "a", " " and "b" with "a" already cached, slot 0 is filled, slot 1
    // stays empty because its text is blank, and missing holds only 2.
    QList<qsizetype> missing;
    QStringList inputs(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        inputs[i] = texts.at(i).trimmed();
        if (inputs.at(i).isEmpty())
            continue;
        bool unreadable = false;
        slots[i] = storedVector(prefkeys::aiEmbeddingCache.of(hash(inputs.at(i))), &unreadable);
        // A stored entry that does not parse leaves its slot empty and is not requested here,
        // unlike in embed().
        if (!slots.at(i) && !unreadable)
            missing << i;
    }
    // With 250 missing texts the batches start at 0, 100 and 200 and hold 100, 100 and 50 entries;
    // mid() shortens the last one by itself.
    for (qsizetype start = 0; start < missing.size(); start += kBatchSize) {
        const QList<qsizetype> batch = missing.mid(start, kBatchSize);
        QJsonArray input;
        for (qsizetype i : batch)
            input.append(inputs.at(i));
        const QJsonObject body{{QStringLiteral("model"), QStringLiteral("text-embedding-3-small")},
                               {QStringLiteral("input"), input}};
        const std::optional<QJsonObject> reply = co_await post(QStringLiteral("/v1/embeddings"), body);
        // A failed batch leaves only its own slots empty. The remaining batches are still sent,
        // and vectors from earlier ones are already stored.
        if (!reply)
            continue;
        const std::optional<QList<Embedding>> vectors = embeddingVectors(*reply, batch.size());
        if (!vectors)
            continue;
        // Position k in the reply belongs to position k in the batch, and batch.at(k) leads back
        // to the original text. embeddingVectors() has ensured that there are exactly as many
        // vectors as batch entries.
        for (qsizetype k = 0; k < batch.size(); ++k) {
            slots[batch.at(k)] = vectors->at(k);
            storeVector(prefkeys::aiEmbeddingCache.of(hash(inputs.at(batch.at(k)))), vectors->at(k));
        }
    }
    co_return slots;
}

// The dot product divided by both lengths: (3, 4) and (4, 3) give 24 / (5 * 5) = 0.96. Vectors of
// different sizes cannot be compared and score 0.
double AiRepo::cosine(const Embedding &a, const Embedding &b)
{
    if (a.size() != b.size())
        return 0;
    double dot = 0;
    double aa = 0;
    double bb = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        dot += a.at(i) * b.at(i);
        aa += a.at(i) * a.at(i);
        bb += b.at(i) * b.at(i);
    }
    // An empty or all-zero vector has no direction; without this check the division would yield
    // NaN, which breaks comparisons when scores are sorted.
    if (aa == 0 || bb == 0)
        return 0;
    return dot / (std::sqrt(aa) * std::sqrt(bb));
}

QCoro::Task<std::optional<QByteArray>> AiRepo::imageRequest(QString prompt, QString size, bool transparent) const
{
    QJsonObject body{{QStringLiteral("model"), QStringLiteral("gpt-image-1")},
                     {QStringLiteral("prompt"), prompt},
                     {QStringLiteral("size"), size},
                     {QStringLiteral("quality"), QStringLiteral("medium")},
                     {QStringLiteral("n"), 1}};
    // The field is sent only when transparency is wanted; otherwise the background is left to the
    // service.
    if (transparent)
        body.insert(QStringLiteral("background"), QStringLiteral("transparent"));
    const std::optional<QJsonObject> reply = co_await post(QStringLiteral("/v1/images/generations"), body);
    if (!reply)
        co_return std::nullopt;
    co_return imagePng(*reply);
}

QCoro::Task<std::optional<QString>> AiRepo::cachedImage(QString key, QString prompt, QString size, bool transparent)
{
    auto self = shared_from_this();
    // The preference holds only a path, and files in a cache folder can be removed from outside. A
    // path whose file is gone counts as a miss, and the image is generated again.
    if (const std::optional<QString> path = storedText(*m_prefs, key); path && QFileInfo::exists(*path))
        co_return path;
    const std::optional<QByteArray> png = co_await imageRequest(std::move(prompt), std::move(size), transparent);
    if (!png)
        co_return std::nullopt;
    // The file name comes from the cache key alone; the whole file appears at once or not at all.
    const QString folder = m_imageFolder + QStringLiteral("/velmora_ai");
    if (!QDir().mkpath(folder))
        co_return std::nullopt;
    // Dots in the key become underscores, so the only dot in the file name is the one before
    // "png". The copy is needed because replace() changes the string in place, and key is still
    // used below.
    const QString path = folder + u'/' + QString(key).replace(u'.', u'_') + QStringLiteral(".png");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*png) != png->size() || !file.commit())
        co_return std::nullopt;
    // Recorded only after commit() has succeeded, so a failed write leaves no entry pointing at a
    // file that was not written.
    m_prefs->setString(key, path);
    co_return path;
}

QCoro::Task<std::optional<QString>> AiRepo::generatePoster(QString kind, QString title, std::optional<int> year)
{
    if (!imagesOpen())
        co_return std::nullopt;
    const QString yearText = year ? QString::number(*year) : QString();
    // A series "Dark" from 2017 hashes as "series|Dark|2017", and without a year as
    // "series|Dark|". The title is used exactly as given, whereas AiPosterQueue ignores case and
    // outer spaces, so the spelling that reaches the queue first decides which stored poster is
    // found.
    const QString key = prefkeys::aiPosterCache.of(hash(kind + u'|' + title + u'|' + yearText));
    QString prompt = QStringLiteral("A premium movie/TV poster artwork (no text, no title, no logos, no letters of any kind) for a ") +
                     kind + QStringLiteral(" titled \"") + title + u'"';
    if (year)
        prompt += QStringLiteral(" from ") + yearText;
    prompt += QStringLiteral(
        ". Cinematic vertical 2:3 composition, dramatic lighting, painterly style, single hero subject, dark moody "
        "atmosphere with subtle warm coral accents. Suitable as a streaming-app poster thumbnail.");
    // Portrait format in the 2:3 ratio the prompt asks for; the two must be changed together.
    const QString size = QStringLiteral("1024x1536");
    co_return co_await cachedImage(key, prompt, size, false);
}

QCoro::Task<std::optional<QString>> AiRepo::generateAvatar(QString subject)
{
    // Trimming comes first, so a subject made only of spaces is refused without a request, and the
    // same subject with outer spaces shares one stored avatar.
    const QString trimmed = subject.trimmed();
    if (!imagesOpen() || trimmed.isEmpty())
        co_return std::nullopt;
    const QString key = prefkeys::aiAvatarCache.of(hash(QStringLiteral("avatar|") + trimmed));
    const QString prompt = QStringLiteral("A circular profile avatar illustration, 1024x1024, transparent background, friendly minimal flat-illustration style, centered subject. Subject: ") +
                           trimmed + QStringLiteral(". Soft warm coral accent. No text, no letters, no watermarks.");
    const QString size = QStringLiteral("1024x1024");
    // The transparent flag requests in the body what the prompt describes in words.
    co_return co_await cachedImage(key, prompt, size, true);
}

const FutureProvider<std::shared_ptr<AiRepo>> aiRepoProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<AiRepo>> {
        std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        // A caller during the first load waits for the settings; a failed load leaves every feature off.
        AiSettings settings;
        // Only the settings load is guarded. If the preferences fail to load, the exception leaves
        // this coroutine and no repository is built, since there would be no cache to work with.
        try {
            settings = co_await ref.watchAsync(aiSettingsProvider);
        } catch (...) {
            settings = AiSettings{};
        }
        co_return std::make_shared<AiRepo>(settings, ref.read(aiServiceConfigProvider),
                                           std::move(prefs), ref.read(foldersProvider)->cache(), ref.read(clockProvider));
    },
    {.name = "aiRepoProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<AiRepo>);

}  // namespace velmora
