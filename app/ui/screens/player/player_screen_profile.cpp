// The player page and the profile it plays for: before another profile takes over, the page saves and ends
// under this one, whichever way the switch comes (the palette, the profiles page, a deleted profile's
// place-taker), and the switch waits for its last position.

#include "ui/screens/player/player_screen.h"

#include <QCoroTimer>
#include <QTimer>

namespace velmora {

void PlayerScreen::enrolWithItsProfile()
{
    const std::shared_ptr<ProfilePlaybacks> playbacks = m_watch.value(profilePlaybacksProvider);
    m_profileEnrolment = playbacks->enrol([self = QPointer<PlayerScreen>(this)] { return endForAnotherProfile(self); });
}

// The host's window gives the stream back first, so the time watched there counts; then the page lets go of
// everything as when it is left.
QCoro::Task<> PlayerScreen::endForAnotherProfile(QPointer<PlayerScreen> self)
{
    if (!self || self->m_disposed)
        co_return;
    QTimer givenBack;
    givenBack.setSingleShot(true);
    const QPointer<QTimer> waiting(&givenBack);
    const auto back = [waiting](PlayerScreen &) {
        if (waiting)
            waiting->start(0);
    };
    // Started first, in case the window gives the stream back at once.
    givenBack.start(kPipLetGo);
    if (self->afterPipEnds(back)) {
        co_await givenBack;
        if (!self || self->m_disposed)
            co_return;
    }
    QCoro::Task<> written = self->m_session->finish();
    self->dispose();
    co_await std::move(written);
}

}  // namespace velmora
