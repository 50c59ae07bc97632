#pragma once

// The OpenAI API behind the optional AI features: synopses, blurbs, tonight's pitch, embeddings and
// generated images, each answer cached for good (texts and vectors in the preferences, images as PNG files
// in the cache folder). No operation fails: a closed gate, a network error or a reply of another shape
// answers nothing, so the screens leave the feature out.

#include "data/ai/ai_settings.h"
#include "platform/clock.h"
#include "platform/state/state.h"
#include "platform/store/pref_store.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

using Embedding = QList<double>;

class AiRepo : public std::enable_shared_from_this<AiRepo>
{
public:
    // imageFolder is where generated PNG files go (made when missing).
    AiRepo(AiSettings settings, AiServiceConfig service, std::shared_ptr<PrefStore> prefs, QString imageFolder,
           std::shared_ptr<Clock> clock);

    [[nodiscard]] const AiSettings &settings() const { return m_settings; }

    [[nodiscard]] QCoro::Task<std::optional<QString>> synopsis(QString channel, QString title);
    // reason completes "why someone who <reason> might enjoy <title>" (the hub passes "you watched X").
    [[nodiscard]] QCoro::Task<std::optional<QString>> blurb(QString reason, QString title);
    [[nodiscard]] QCoro::Task<std::optional<QString>> tonightPitch(QStringList continueTitles, QStringList libraryTitles);

    [[nodiscard]] QCoro::Task<std::optional<Embedding>> embed(QString text);
    // One slot per text, in input order; missing vectors go out in batches of 100, one after the other.
    [[nodiscard]] QCoro::Task<QList<std::optional<Embedding>>> embedBatch(QStringList texts);
    [[nodiscard]] static double cosine(const Embedding &a, const Embedding &b);

    // kind is "movie" or "series".
    [[nodiscard]] QCoro::Task<std::optional<QString>> generatePoster(QString kind, QString title, std::optional<int> year);
    [[nodiscard]] QCoro::Task<std::optional<QString>> generateAvatar(QString subject);

    // The first 16 hex digits of the SHA-1 of the text's UTF-8 bytes.
    [[nodiscard]] static QString hash(const QString &text);

    static constexpr int kBatchSize = 100;

private:
    [[nodiscard]] bool textOpen() const;
    [[nodiscard]] bool embeddingsOpen() const;
    [[nodiscard]] bool imagesOpen() const;
    [[nodiscard]] QCoro::Task<std::optional<QJsonObject>> post(QString path, QJsonObject body) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> chat(QString system, QString user) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> cachedText(QString key, QString system, QString user);
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> imageRequest(QString prompt, QString size, bool transparent) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> cachedImage(QString key, QString prompt, QString size, bool transparent);
    [[nodiscard]] std::optional<Embedding> storedVector(const QString &key, bool *unreadable = nullptr) const;
    void storeVector(const QString &key, const Embedding &vector);

    AiSettings m_settings;
    AiServiceConfig m_service;
    std::shared_ptr<PrefStore> m_prefs;
    QString m_imageFolder;
    std::shared_ptr<Clock> m_clock;
};

// Rebuilt whenever the settings change; waits for their first load, and after a failed one an empty key
// keeps every feature off.
extern const FutureProvider<std::shared_ptr<AiRepo>> aiRepoProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<AiRepo>);

}  // namespace velmora
