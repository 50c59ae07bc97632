#pragma once

#include "platform/json_writer.h"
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

// The most a reply may hold in memory unless its client says otherwise: API answers run to a few MB.
inline constexpr qint64 kDefaultMaxBodyBytes = 32'000'000;

// How much of a reply Qt may hold unread at once; the rest waits in the network, so what one reply holds
// stays within its cap plus this.
inline constexpr qint64 kReplyReadChunkBytes = 1'048'576;

// The longest a whole request may take, however steadily data trickles in: account and panel calls by
// default, big lists (playlists, guides, catalogue lists) and images by their clients' choice.
inline constexpr std::chrono::milliseconds kApiDeadline{std::chrono::seconds(60)};
inline constexpr std::chrono::milliseconds kListDeadline{std::chrono::minutes(10)};
inline constexpr std::chrono::milliseconds kImageDeadline{std::chrono::seconds(30)};

// The longest pause in an exchange once its reply has begun (and while its body goes out), unless the send or
// receive time-out is shorter; the wait for the first byte of the reply, from the moment the request is sent,
// may take the whole receive time-out, and this when there is none. A server that stalls in the middle of a
// list is given up well before the list's deadline. Downloads to a file keep their own.
inline constexpr std::chrono::milliseconds kReadIdleTimeout{std::chrono::seconds(30)};

// A client's settings. A time-out of zero means none. Connect covers reaching the server and, for
// https, the handshake; send is the longest pause while the request body goes out; receive is the
// longest pause while waiting for or reading the reply. maxBodyBytes caps a reply read into memory
// (zero: no cap), so an endless reply (a live stream where a document was expected) fails instead of
// filling memory; downloads to a file are capped only by a request's own maxBodyBytes. deadline bounds the whole request (zero: none);
// downloads to a file have none, only the silence time-outs. idleTimeout caps the send time-out, and the
// receive time-out once the reply has begun, of a request whose reply is read into memory (zero: they alone
// count).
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
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;
    std::chrono::milliseconds deadline = kApiDeadline;
    std::chrono::milliseconds idleTimeout = kReadIdleTimeout;
    // The requests carry a sign-in kept from earlier (a server's token): a 401 means it was withdrawn, not
    // that a password was mistyped.
    bool savedSignIn = false;
};

// Bytes received so far and the total, or -1 when the length is unknown.
using DownloadProgress = std::function<void(qint64 received, qint64 expected)>;

// Told, each time reply data arrives, how many bytes of it are held in memory: what was read plus what Qt
// holds unread.
using BufferWatch = std::function<void(qint64 bytesHeld)>;

// What one request adds to its client's settings.
struct RequestOptions
{
    QList<QPair<QString, QString>> query{};   // appended to the URL, percent-encoded
    HttpHeaders headers{};                    // override the client's headers of the same name
    std::optional<CancelToken> cancel{};
    std::optional<std::chrono::milliseconds> connectTimeout{};
    std::optional<std::chrono::milliseconds> sendTimeout{};
    std::optional<std::chrono::milliseconds> receiveTimeout{};
    std::optional<qint64> maxBodyBytes{};
    std::optional<std::chrono::milliseconds> deadline{};
    BufferWatch bufferWatch{};
    std::optional<std::chrono::milliseconds> idleTimeout{};
    // What the reply should be ("playlist", "list", "guide"): a web page in its place fails, naming it.
    QString expectedDocument{};
};

// A request body and its content type.
struct HttpBody
{
    QByteArray data{};
    QByteArray contentType{};

    [[nodiscard]] static HttpBody json(const OrderedJsonObject &object);
    [[nodiscard]] static HttpBody json(const QJsonArray &array);
    [[nodiscard]] static HttpBody form(const QList<QPair<QString, QString>> &fields);
    [[nodiscard]] static HttpBody raw(QByteArray data, QByteArray contentType);
};

}  // namespace velmora
