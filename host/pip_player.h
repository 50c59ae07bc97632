#pragma once

// The floating window's own libmpv player, apart from the library's media engine and its player registry.
// It opens a stream paused at a position, says when that first seek is done, and reports a failure once.
// Headless, it decodes with null outputs; otherwise it draws into the native window it is given. Its core
// goes down on a worker thread (mpv_terminate_destroy blocks); the future of release() says when its
// stream and connection are gone.

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

struct mpv_handle;

namespace velmora::host {

class PipPlayer : public QObject
{
    Q_OBJECT
public:
    // windowId: the native window to draw into; 0 means headless (null video and audio outputs).
    explicit PipPlayer(quint64 windowId, QObject *parent = nullptr);
    // Releases, without waiting.
    ~PipPlayer() override;

    // Loads target (a URL or a local path) paused, with an exact seek to positionMs.
    void open(const QString &target, qint64 positionMs);
    void play();
    void pause();
    // Seconds played; nullopt when no stream is loaded.
    [[nodiscard]] std::optional<double> position() const;
    // Takes the core down: no signal fires after this, and every command does nothing. Finished once the
    // core is gone.
    QFuture<void> release();

Q_SIGNALS:
    void seekDone();
    void failed(const QString &message);

private:
    void drain();

    mpv_handle *m_mpv = nullptr;
    bool m_seekPending = false;
};

}  // namespace velmora::host
