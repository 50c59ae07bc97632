/*
 * Picks values out of service replies and cached text with Qt's JSON conversions, which turn a
 * missing or mistyped step into an empty value. Lookups can therefore be chained without checks,
 * and only the final value is tested.
 */
#include "data/ai/ai_replies.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmora {

namespace {

// One entry that is not a number rejects the whole list, since skipping it would shift the later
// positions. An empty array gives an empty list, not nothing.
std::optional<QList<double>> numbers(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<double> out;
    out.reserve(array.size());
    for (const QJsonValue &n : array) {
        if (!n.isDouble())
            return std::nullopt;
        out << n.toDouble();
    }
    return out;
}

QJsonObject firstObject(const QJsonValue &list)
{
    const QJsonArray array = list.toArray();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

}  // namespace

std::optional<QString> chatContent(const QJsonObject &reply)
{
    const QJsonValue content = firstObject(reply.value(QLatin1String("choices")))
                                   .value(QLatin1String("message"))
                                   .toObject()
                                   .value(QLatin1String("content"));
    if (!content.isString())
        return std::nullopt;
    return content.toString().trimmed();
}

std::optional<QList<QList<double>>> embeddingVectors(const QJsonObject &reply, qsizetype expected)
{
    const QJsonArray data = reply.value(QLatin1String("data")).toArray();
    if (data.size() < expected || expected == 0)
        return std::nullopt;
    QList<QList<double>> vectors;
    // Vectors are taken by position, and AiRepo pairs them with its inputs the same way. Surplus
    // entries are ignored: with expected 2 and three entries, the third is not read.
    for (qsizetype k = 0; k < expected; ++k) {
        std::optional<QList<double>> v = numbers(data.at(k).toObject().value(QLatin1String("embedding")));
        // An empty vector, or one whose length differs from the first, discards the whole reply.
        if (!v || v->isEmpty() || (!vectors.isEmpty() && v->size() != vectors.first().size()))
            return std::nullopt;
        vectors << std::move(*v);
    }
    return vectors;
}

std::optional<QList<double>> vectorFromJson(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return numbers(doc.array());
}

std::optional<QByteArray> imagePng(const QJsonObject &reply)
{
    const QJsonValue b64 = firstObject(reply.value(QLatin1String("data"))).value(QLatin1String("b64_json"));
    if (!b64.isString())
        return std::nullopt;
    // Strict decoding rejects a stray character instead of skipping it; the eight signature bytes
    // then rule out data in another format.
    const auto decoded = QByteArray::fromBase64Encoding(b64.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!decoded || !decoded.decoded.startsWith(signature))
        return std::nullopt;
    return *decoded;
}

}  // namespace velmora
