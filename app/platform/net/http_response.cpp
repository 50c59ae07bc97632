/*
 * Looks up reply headers and parses the body on demand: jsonObject() and jsonArray() go through
 * json(), which parses afresh on each call, and the URL is redacted before it reaches the parser
 * or an error message.
 */
#include "platform/net/http_response.h"

#include "platform/errors.h"
#include "platform/json_values.h"
#include "platform/net/redact.h"

namespace velmora {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    // When a header is repeated the first value wins; the later ones can be read only from headers
    // itself.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QJsonDocument HttpResponse::json() const
{
    return parseJson(body, redact(url.toString()));
}

QJsonObject HttpResponse::jsonObject() const
{
    const QJsonDocument document = json();
    if (!document.isObject())
        throw ProgrammingError(QStringLiteral("Expected a JSON object from %1").arg(redact(url.toString())));
    return document.object();
}

QJsonArray HttpResponse::jsonArray() const
{
    const QJsonDocument document = json();
    if (!document.isArray())
        throw ProgrammingError(QStringLiteral("Expected a JSON array from %1").arg(redact(url.toString())));
    return document.array();
}

}  // namespace velmora
