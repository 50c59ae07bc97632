#include "data/player/engine_binding.h"

#include "platform/media/media_player.h"

#include <QPointer>

namespace velmora {

namespace {

// Connects signal of the engine to the binding's own, for the current stream only. The binding is the
// context: its destruction cuts the link.
template <typename EngineSignal, typename OwnSignal>
void relay(MediaPlayer &engine, EngineSignal from, EngineBinding *binding, const std::function<bool()> &current,
           OwnSignal to)
{
    QObject::connect(&engine, from, binding, [binding, current, to](const auto &...report) {
        if (current())
            Q_EMIT(binding->*to)(report...);
    });
}

}  // namespace

EngineBinding::EngineBinding(MediaPlayer &engine, std::function<bool()> current, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_current(std::move(current))
{
    relay(engine, &MediaPlayer::positionChanged, this, m_current, &EngineBinding::positionChanged);
    relay(engine, &MediaPlayer::durationChanged, this, m_current, &EngineBinding::durationChanged);
    relay(engine, &MediaPlayer::playingChanged, this, m_current, &EngineBinding::playingChanged);
    relay(engine, &MediaPlayer::bufferingChanged, this, m_current, &EngineBinding::bufferingChanged);
    relay(engine, &MediaPlayer::completedChanged, this, m_current, &EngineBinding::completedChanged);
    relay(engine, &MediaPlayer::tracksChanged, this, m_current, &EngineBinding::tracksChanged);
    relay(engine, &MediaPlayer::currentTracksChanged, this, m_current, &EngineBinding::currentTracksChanged);
    relay(engine, &MediaPlayer::playbackRestarted, this, m_current, &EngineBinding::pictureStarted);
    relay(engine, &MediaPlayer::errorOccurred, this, m_current, &EngineBinding::failed);
    connect(&engine, &MediaPlayer::fileStarted, this, &EngineBinding::onFileStarted);
}

// Playing follows on its own once the file has loaded; a wait the engine was already in does not.
void EngineBinding::onFileStarted()
{
    if (!m_current())
        return;
    const QPointer<EngineBinding> self(this);
    const MediaPlayerState &state = m_engine.state();
    const std::chrono::milliseconds position = state.position;
    Q_EMIT bufferingChanged(state.buffering);
    if (self)
        Q_EMIT positionChanged(position);
    if (self)
        Q_EMIT fileStarted();
}

EngineBinding::~EngineBinding() = default;

}  // namespace velmora
