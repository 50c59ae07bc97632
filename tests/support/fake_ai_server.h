#pragma once

// A stand-in for the OpenAI API on 127.0.0.1: chat completions with a scripted reply, embeddings with
// deterministic vectors (the words of a text hashed into a few dimensions, so texts that share words are
// close), and image generations with a small real PNG. Tests override single vectors or whole routes.

#include "fake_server.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velmora::test {

// The three routes with their plain answers under prefix (the demo server's "/ai"); vectorFor gives the
// vector of one input text.
using VectorFor = std::function<QList<double>(const QString &text)>;
void serveFakeAi(FakeServer &server, const QString &prefix, const QString &chatReply, VectorFor vectorFor);

class FakeAiServer : public FakeServer
{
    Q_OBJECT
public:
    static constexpr int kDimensions = 256;

    explicit FakeAiServer(QObject *parent = nullptr);

    // The content of every chat answer.
    void setChatReply(const QString &content) { m_chatReply = content; }
    // The vector given for exactly this input text.
    void setVector(const QString &text, const QList<double> &vector) { m_vectors.insert(text, vector); }
    // The embeddings request with this 1-based number answers 500.
    void failEmbeddingsRequest(int number) { m_failing = number; }

    [[nodiscard]] static QList<double> vectorOf(const QString &text);
    [[nodiscard]] qsizetype embeddingsRequests() const { return count("POST", QStringLiteral("/v1/embeddings")); }
    [[nodiscard]] qsizetype chatRequests() const { return count("POST", QStringLiteral("/v1/chat/completions")); }
    [[nodiscard]] qsizetype imageRequests() const { return count("POST", QStringLiteral("/v1/images/generations")); }
    // The inputs of every embeddings request, in order (a single input is a list of one).
    [[nodiscard]] QList<QStringList> embeddingInputs() const;

private:
    QString m_chatReply = QStringLiteral("A calm evening of news and weather.");
    QHash<QString, QList<double>> m_vectors;
    int m_failing = 0;
    int m_embeddingsSeen = 0;
};

}  // namespace velmora::test
