#pragma once

#include "platform/net/cancel_token.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace velmora {

// Which statuses are a response; the rest fail with HttpException.
using StatusFilter = std::function<bool(int status)>;

[[nodiscard]] inline StatusFilter successStatuses()
{
    return [](int status) { return status >= 200 && status < 300; };
}
[[nodiscard]] inline StatusFilter everyStatus()
{
    return [](int) { return true; };
}

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// A client's settings. A time-out of zero means none. Connect covers reaching the server and, for
// https, the handshake; send is the longest pause while the request body goes out; receive is the
// longest pause while waiting for or reading the reply.
struct HttpOptions
{
    QString baseUrl{};
    HttpHeaders headers{};
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds sendTimeout{0};
    std::chrono::milliseconds receiveTimeout{0};
    StatusFilter acceptStatus = successStatuses();
    bool followRedirects = true;
    int maxRedirects = 5;
};

// What one request adds to its client's settings.
struct RequestOptions
{
    QList<QPair<QString, QString>> query{};   // appended to the URL, percent-encoded
    HttpHeaders headers{};                    // override the client's headers of the same name
    std::optional<CancelToken> cancel{};
    std::optional<std::chrono::milliseconds> connectTimeout{};
    std::optional<std::chrono::milliseconds> sendTimeout{};
    std::optional<std::chrono::milliseconds> receiveTimeout{};
};

// A request body and its content type.
struct HttpBody
{
    QByteArray data{};
    QByteArray contentType{};

    [[nodiscard]] static HttpBody json(const QJsonObject &object);
    [[nodiscard]] static HttpBody json(const QJsonArray &array);
    [[nodiscard]] static HttpBody form(const QList<QPair<QString, QString>> &fields);
    [[nodiscard]] static HttpBody raw(QByteArray data, QByteArray contentType);
};

}  // namespace velmora
