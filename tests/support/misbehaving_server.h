#pragma once

// An HTTP server on 127.0.0.1 that runs on a thread of its own and answers every request in one wrong way:
// a body that never ends, silence, or a body cut off before its end. FakeServer shares the test's thread,
// so it sends only while the client's event loop lets it; this peer sends as fast as the client takes it,
// the way a real server on the network does, which is what shows whether a client bounds what it holds and
// notices what the server did.

#include <QString>

#include <atomic>
#include <memory>

namespace velmora::test {

class MisbehavingServer
{
public:
    enum class Answer {
        Endless,             // a chunked body of "x" after "x", as a live stream is to a client expecting a document
        EndlessGzip,         // the same with Content-Encoding gzip: zeros, about a thousand bytes unpacked for each one sent
        Silent,              // takes the request and never answers
        HeadersThenSilence,  // the status line and headers announcing a body, then nothing
        CutChunked,          // bodyBytes in chunks, then the connection closes without the last chunk
        CutLength,           // Content-Length announces twice bodyBytes; bodyBytes go out, then the connection closes
        HeldChunked,         // bodyBytes in chunks, then nothing more until cut() closes the connection
    };

    explicit MisbehavingServer(Answer answer = Answer::Endless, qint64 bodyBytes = 3'000'000);
    ~MisbehavingServer();
    MisbehavingServer(const MisbehavingServer &) = delete;
    MisbehavingServer &operator=(const MisbehavingServer &) = delete;

    [[nodiscard]] bool isListening() const { return m_port != 0; }
    // "http://127.0.0.1:<port>" followed by path; every path is answered alike.
    [[nodiscard]] QString url(const QString &path) const;
    [[nodiscard]] int requestCount() const { return m_state->requests.load(); }
    // Closes every open connection, without the rest of any body.
    void cut();

    struct State
    {
        std::atomic<int> requests{0};
    };

private:
    class Thread;

    std::shared_ptr<State> m_state;
    std::unique_ptr<Thread> m_thread;
    quint16 m_port = 0;
};

}  // namespace velmora::test
