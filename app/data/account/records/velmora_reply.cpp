/*
 * Reads the account server's answers at two levels of strictness: readAccountJson() throws on text
 * that is not JSON, while replyObject() turns that failure into an empty object, in which
 * replyError() then looks for an "error".
 */
#include "data/account/records/velmora_reply.h"

#include "platform/json_values.h"
#include "platform/utf8_repair.h"

#include <QJsonParseError>
#include <QDebug>

namespace velmora {

QJsonDocument readAccountJson(QByteArray body, const QString &what)
{
    // The repair has to come before parsing, because QJsonDocument rejects invalid UTF-8. It
    // changes this function's own copy of the body.
    if (const qsizetype replaced = repairUtf8(body))
        qWarning("%s: %lld invalid UTF-8 sequences replaced", qUtf8Printable(what),
                  static_cast<long long>(replaced));
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("%s: malformed JSON at offset %d: %s", qUtf8Printable(what), error.offset,
                  qUtf8Printable(error.errorString()));
        throw Exception(QStringLiteral("The account server sent an answer that could not be read."),
                        Recovery::Permanent);
    }
    return doc;
}

QJsonObject replyObject(const HttpResponse &reply)
{
    try {
        return readAccountJson(reply.body, QStringLiteral("reply")).object();
    } catch (const Exception &) {
        return {};
    }
}

std::optional<QString> replyError(const HttpResponse &reply)
{
    const QJsonObject body = replyObject(reply);
    const QJsonValue error = body.value(QStringLiteral("error"));
    // A JSON null counts as no error, like a missing key.
    if (error.isUndefined() || error.isNull())
        return std::nullopt;
    return jsonValueAsText(error);
}

}  // namespace velmora
