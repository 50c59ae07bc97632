// The player page and the profile it plays for: before another profile takes over, the page saves and ends
// under this one, whichever way the switch comes (the palette, the profiles page, a deleted profile's
// place-taker), and the switch waits for its last position.

#include "ui/screens/player/player_screen.h"

#include "data/pip/pip_session.h"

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
    PipSession *pip = self->m_pip;
    if (pip && pip->isEngaged()) {
        QTimer givenBack;
        givenBack.setSingleShot(true);
        connect(pip, &PipSession::changed, &givenBack, [pip, &givenBack] {
            if (!pip->isEngaged())
                givenBack.start(0);
        });
        givenBack.start(kPipLetGo);
        pip->end([] {});
        co_await givenBack;
        if (!self || self->m_disposed)
            co_return;
    }
    QCoro::Task<> written = self->m_session->finish();
    self->dispose();
    co_await std::move(written);
}

}  // namespace velmora
