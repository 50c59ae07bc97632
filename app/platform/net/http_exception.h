#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace velmora {

// Why an HTTP request failed. The message carries the words the screens look for.
enum class HttpFailure {
    Status,         // a reply came with a status the client's filter refuses
    Timeout,        // connect, send or receive time-out ("timeout", "timed out")
    Connection,     // refused, host lookup, unreachable, closed before a reply
    Cut,            // the connection closed before the reply was complete
    Tls,            // handshake or certificate
    Cancelled,      // the request's cancel token fired
    TooLarge,       // the reply passed the request's size cap
    Decompression,  // the reply's compressed body could not be decompressed
    Local,          // a local failure (the download file could not be written)
    Other,
};

// Only what may pass is worth another try: a time-out, a connection that failed, a server's own error (5xx);
// a reply cut before its end only once more.
[[nodiscard]] Recovery recoveryOf(HttpFailure failure, int status);

class HttpException : public Exception
{
public:
    // The message is redacted here, so no caller can leak a credential through it.
    HttpException(HttpFailure failure, const QString &message, int status = 0, QByteArray body = {},
                  QList<QPair<QByteArray, QByteArray>> headers = {});
    // A failure whose worth of another try is known apart from its kind (a deadline that passed).
    HttpException(HttpFailure failure, const QString &message, Recovery recovery);

    [[nodiscard]] HttpFailure failure() const noexcept { return m_failure; }
    // 0 when no reply came.
    [[nodiscard]] int status() const noexcept { return m_status; }
    // The refused reply's body and headers (the server's error document), empty otherwise.
    [[nodiscard]] const QByteArray &body() const noexcept { return m_body; }
    [[nodiscard]] const QList<QPair<QByteArray, QByteArray>> &headers() const noexcept { return m_headers; }
    // The refused request carried a sign-in kept from earlier (HttpOptions::savedSignIn).
    [[nodiscard]] bool savedSignIn() const noexcept { return m_savedSignIn; }
    void setSavedSignIn(bool saved) noexcept { m_savedSignIn = saved; }

private:
    HttpFailure m_failure;
    int m_status;
    QByteArray m_body;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    bool m_savedSignIn = false;
};

}  // namespace velmora
