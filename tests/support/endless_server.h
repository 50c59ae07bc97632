#pragma once

// An HTTP server on 127.0.0.1 that runs on a thread of its own and answers every request with a chunked
// body that never ends, written as fast as the client takes it. FakeServer shares the test's thread, so
// it sends only while the client's event loop lets it; this peer floods the way a real server on the
// network does, which is what shows whether a client bounds what it holds.

#include <QString>

#include <atomic>
#include <memory>

namespace velmora::test {

class EndlessServer
{
public:
    enum class Body {
        Plain,  // "x" after "x", as a live stream is to a client expecting a document
        Gzip,   // Content-Encoding gzip: zeros, about a thousand bytes unpacked for each one sent
    };

    explicit EndlessServer(Body body = Body::Plain);
    ~EndlessServer();
    EndlessServer(const EndlessServer &) = delete;
    EndlessServer &operator=(const EndlessServer &) = delete;

    [[nodiscard]] bool isListening() const { return m_port != 0; }
    // "http://127.0.0.1:<port>" followed by path; every path is answered alike.
    [[nodiscard]] QString url(const QString &path) const;
    [[nodiscard]] int requestCount() const { return m_state->requests.load(); }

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
