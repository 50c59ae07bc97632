#include "data/account/records/velmora_reply.h"

#include "platform/json_values.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace velmora {

QJsonObject replyObject(const HttpResponse &reply)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

std::optional<QString> replyError(const HttpResponse &reply)
{
    const QJsonObject body = replyObject(reply);
    const QJsonValue error = body.value(QStringLiteral("error"));
    if (error.isUndefined() || error.isNull())
        return std::nullopt;
    return jsonValueAsText(error);
}

}  // namespace velmora
