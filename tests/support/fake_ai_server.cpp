/*
 * Answers the three OpenAI routes with canned JSON, so code that talks to that API can run without
 * it. The three helpers at the top build the reply bodies, and both ways of serving share them.
 * serveFakeAi puts the routes on an existing server with a fixed reply, while FakeAiServer is a
 * server of its own whose answers follow its setters. Its embeddings route also counts requests,
 * so that a chosen one can fail.
 */
#include "fake_ai_server.h"

#include "fake_media.h"

#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>

namespace velmora::test {

namespace {

FakeReply chatAnswer(const QString &content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    return FakeReply::json(QJsonObject{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}});
}

FakeReply embeddingsAnswer(const CapturedRequest &request, const VectorFor &vectorFor)
{
    const QJsonValue input = request.jsonBody().value(QStringLiteral("input"));
    // A bare string is wrapped into a list of one, so both request forms take the same path and
    // get one vector per text.
    const QJsonArray texts = input.isArray() ? input.toArray() : QJsonArray{input};
    QJsonArray data;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QJsonArray vector;
        for (double x : vectorFor(texts.at(i).toString()))
            vector.append(x);
        data.append(QJsonObject{{QStringLiteral("index"), int(i)}, {QStringLiteral("embedding"), vector}});
    }
    return FakeReply::json(QJsonObject{{QStringLiteral("data"), data}});
}

FakeReply imageAnswer()
{
    QImage image(8, 12, QImage::Format_ARGB32);
    image.fill(QColor(0xE0, 0x70, 0x60));
    const QString b64 = QString::fromLatin1(pngOf(image).toBase64());
    return FakeReply::json(QJsonObject{{QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("b64_json"), b64}}}}});
}

}  // namespace

void serveFakeAi(FakeServer &server, const QString &prefix, const QString &chatReply, VectorFor vectorFor)
{
    // The handlers keep their own copies of chatReply and vectorFor, so the caller's arguments may
    // go out of scope.
    server.on("POST", prefix + QStringLiteral("/v1/chat/completions"), [chatReply](const CapturedRequest &) { return chatAnswer(chatReply); });
    server.on("POST", prefix + QStringLiteral("/v1/embeddings"),
              [vectorFor](const CapturedRequest &r) { return embeddingsAnswer(r, vectorFor); });
    server.on("POST", prefix + QStringLiteral("/v1/images/generations"), [](const CapturedRequest &) { return imageAnswer(); });
}

FakeAiServer::FakeAiServer(QObject *parent)
    : FakeServer(parent)
{
    on("POST", QStringLiteral("/v1/chat/completions"), [this](const CapturedRequest &) { return chatAnswer(m_chatReply); });
    on("POST", QStringLiteral("/v1/embeddings"), [this](const CapturedRequest &request) {
        // The count rises before the comparison and so starts at 1; the default m_failing of 0
        // therefore matches no request.
        if (++m_embeddingsSeen == m_failing)
            return FakeReply::withStatus(500);
        return embeddingsAnswer(request, [this](const QString &text) { return m_vectors.value(text, vectorOf(text)); });
    });
    on("POST", QStringLiteral("/v1/images/generations"), [](const CapturedRequest &) { return imageAnswer(); });
}

QList<double> FakeAiServer::vectorOf(const QString &text)
{
    QList<double> vector(kDimensions, 0.0);
    static const QRegularExpression words(QStringLiteral("[^\\w]+"));
    // The fixed seed 7 puts a word in the same bucket in each call: "News, news" adds 2.0 to one
    // of the 256 entries.
    for (const QString &word : text.toLower().split(words, Qt::SkipEmptyParts))
        vector[int(qHash(word, 7) % kDimensions)] += 1.0;
    vector[0] += 0.05;  // never all zero
    return vector;
}

QList<QStringList> FakeAiServer::embeddingInputs() const
{
    QList<QStringList> out;
    for (const CapturedRequest &r : requests()) {
        if (r.path != QLatin1String("/v1/embeddings"))
            continue;
        const QJsonValue input = r.jsonBody().value(QStringLiteral("input"));
        QStringList texts;
        if (input.isArray()) {
            for (const QJsonValue &v : input.toArray())
                texts << v.toString();
        } else {
            texts << input.toString();
        }
        out << texts;
    }
    return out;
}

}  // namespace velmora::test
