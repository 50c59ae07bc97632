#pragma once

// Reading the OpenAI API's answers. Each gives nothing for a reply of another shape.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// "choices"[0]."message"."content", trimmed.
[[nodiscard]] std::optional<QString> chatContent(const QJsonObject &reply);
// "data"[k]."embedding" for k below expected: exactly expected vectors of numbers, all of one length.
[[nodiscard]] std::optional<QList<QList<double>>> embeddingVectors(const QJsonObject &reply, qsizetype expected);
// A JSON list of numbers (a cached vector); nothing when the text is not one.
[[nodiscard]] std::optional<QList<double>> vectorFromJson(const QByteArray &text);
// "data"[0]."b64_json" decoded, when it is PNG data.
[[nodiscard]] std::optional<QByteArray> imagePng(const QJsonObject &reply);

}  // namespace velmora
