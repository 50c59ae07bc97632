#include "data/live/xtream_reply.h"

#include "platform/errors.h"

#include <QJsonParseError>

namespace velmora::xtream {

namespace {

QString describe(const QString &action)
{
    return action.isEmpty() ? QStringLiteral("the account request") : action;
}

}  // namespace

QJsonDocument decodeReply(const QByteArray &body, const QString &action)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        const QString message = QStringLiteral("Malformed JSON in the reply to %1: %2 at byte %3")
                                    .arg(describe(action), error.errorString())
                                    .arg(error.offset);
        // Nested past what the reader takes is JSON all the same: a reply that could not be read, not a sign
        // that the address is no panel.
        if (error.error == QJsonParseError::DeepNesting)
            throw Exception(message, Recovery::Permanent);
        throw MalformedReply(message, Recovery::Permanent);
    }
    return document;
}

QJsonObject accountInfoFromReply(const QByteArray &body)
{
    const QJsonDocument document = decodeReply(body, QString());
    if (!document.isObject())
        throw Exception(QStringLiteral("Unexpected account response"), Recovery::Permanent);
    return document.object();
}

QJsonArray listFromReply(const QByteArray &body, const QString &action)
{
    const QJsonDocument document = decodeReply(body, action);
    if (!document.isArray())
        throw ProgrammingError(QStringLiteral("The reply to %1 is not a JSON list").arg(action));
    return document.array();
}

QJsonObject seriesInfoFromReply(const QByteArray &body)
{
    const QString action = QStringLiteral("get_series_info");
    const QJsonDocument document = decodeReply(body, action);
    if (!document.isObject())
        throw ProgrammingError(QStringLiteral("The reply to %1 is not a JSON object").arg(action));
    return document.object();
}

}  // namespace velmora::xtream
