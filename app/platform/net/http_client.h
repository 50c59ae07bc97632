#pragma once

// An HTTP client: one per user of a service, with that service's base URL, headers, time-outs, reply size
// cap and status filter, over the thread's shared QNetworkAccessManager. Every request is a coroutine that
// needs nothing of the client once started, so a client may be destroyed while its requests run.
//
//   HttpClient client({.connectTimeout = 15s, .receiveTimeout = 30s});
//   const HttpResponse reply = co_await client.get(url);
//   const QJsonObject info = reply.jsonObject();

#include "platform/net/http_exception.h"
#include "platform/net/http_options.h"
#include "platform/net/http_response.h"
#include "platform/net/start_read.h"

#include <QCoroTask>

namespace velmora {

class HttpClient
{
public:
    explicit HttpClient(HttpOptions options = {});

    [[nodiscard]] const HttpOptions &options() const { return m_options; }

    // path is joined to the base URL unless it is an absolute URL.
    [[nodiscard]] QCoro::Task<HttpResponse> get(const QString &path, RequestOptions request = {}) const;
    [[nodiscard]] QCoro::Task<HttpResponse> post(const QString &path, HttpBody body = {},
                                                 RequestOptions request = {}) const;
    [[nodiscard]] QCoro::Task<HttpResponse> put(const QString &path, HttpBody body = {},
                                                RequestOptions request = {}) const;
    [[nodiscard]] QCoro::Task<HttpResponse> patch(const QString &path, HttpBody body = {},
                                                  RequestOptions request = {}) const;
    [[nodiscard]] QCoro::Task<HttpResponse> del(const QString &path, RequestOptions request = {}) const;
    [[nodiscard]] QCoro::Task<HttpResponse> send(const QByteArray &method, const QString &path, HttpBody body,
                                                 RequestOptions request = {}) const;

    // GETs path but reads only the start of its body: until enough says the start read is enough, or it
    // holds maxBodyBytes; the transfer then stops, its connection closed, and the response carries that start.
    // A reply that ends sooner carries all of it. Failures, redirects and 429 waits are those of get().
    [[nodiscard]] QCoro::Task<HttpResponse> getStart(const QString &path, StartRead enough,
                                                     RequestOptions request = {}) const;

    // GETs path into filePath (folders made, file created or truncated when an accepted reply arrives).
    // The partial file is removed on any failure or cancellation. The response carries no body. No
    // deadline applies, only the silence time-outs: a big file takes as long as it takes. Only the request's
    // own maxBodyBytes caps a download (a file bigger than announced fails as TooLarge).
    [[nodiscard]] QCoro::Task<HttpResponse> download(const QString &path, const QString &filePath,
                                                     DownloadProgress progress = {},
                                                     RequestOptions request = {}) const;

    [[nodiscard]] QUrl resolve(const QString &path, const QList<QPair<QString, QString>> &query = {}) const;

private:
    HttpOptions m_options;
};

}  // namespace velmora
