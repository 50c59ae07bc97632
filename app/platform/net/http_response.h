#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace velmora {

struct HttpResponse
{
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QUrl url;   // after redirects

    // Case-insensitive; empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] QString text() const { return QString::fromUtf8(body); }
    // Malformed JSON throws Exception naming the offset.
    [[nodiscard]] QJsonDocument json() const;
    // The body as an object or array; another shape throws ProgrammingError.
    [[nodiscard]] QJsonObject jsonObject() const;
    [[nodiscard]] QJsonArray jsonArray() const;
};

}  // namespace velmora
