#include "ui/screens/player/player_screen.h"

#include "platform/media/video_surface.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/player/video_frame.h"
#include "ui/theme/text_role.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

PlayerScreen::PlayerScreen(ProviderContainer &container, Channel channel, QWidget *parent)
    : PlayerScreen(container, std::move(channel), PlayerSession::Timing{}, parent)
{
}

PlayerScreen::PlayerScreen(ProviderContainer &container, Channel channel, PlayerSession::Timing timing,
                           QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_session(new PlayerSession(container, std::move(channel), timing, this))
    , m_layers(new QStackedLayout(this))
    , m_frame(new VideoFrame(this))
    , m_error(plainLabel())
{
    setObjectName(QStringLiteral("playerPage"));
    setAttribute(Qt::WA_StyledBackground);
    m_layers->setStackingMode(QStackedLayout::StackAll);
    m_layers->setContentsMargins(0, 0, 0, 0);

    auto *messages = new QWidget(this);
    messages->setObjectName(QStringLiteral("playerMessages"));
    messages->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(messages);
    m_error->setObjectName(QStringLiteral("playerError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::Title);
    m_error->hide();
    column->addStretch();
    column->addWidget(m_error);
    column->addStretch();

    // Added bottom first; the message layer is raised above the video.
    m_layers->addWidget(m_frame);
    m_layers->addWidget(messages);
    messages->raise();

    m_frame->surface()->setPlayer(m_session->player().get());
    connect(m_session, &PlayerSession::capacityRefused, this, &PlayerScreen::showCapacity);
    connect(m_session, &PlayerSession::openFailed, this, [this](const QString &m) { showFailure(m, true); });
    connect(m_session, &PlayerSession::streamFailed, this, [this](const QString &m) { showFailure(m, false); });
    connect(m_session, &PlayerSession::playingChanged, this, &PlayerScreen::updateKeepAwake);
    m_session->start();
}

PlayerScreen::~PlayerScreen()
{
    dispose();
}

QString PlayerScreen::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void PlayerScreen::setCovered(bool covered)
{
    m_session->setCovered(covered);
}

void PlayerScreen::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // The view lets go of the player first, so its render context is gone before the core goes.
    m_frame->surface()->setPlayer(nullptr);
    m_session->dispose();
    m_awake.release();
}

void PlayerScreen::showCapacity(const QString &message)
{
    SnackBarHost *host = SnackBarHost::of(this);
    if (!host)
        return;
    const QPointer<PlayerScreen> self(this);
    host->showWithAction(message, QStringLiteral("Manage"), [self] {
        if (Router *router = self ? Router::of(self) : nullptr)
            router->push(routes::manageProviders);
    });
}

void PlayerScreen::showFailure(const QString &message, bool alsoSnackBar)
{
    m_error->setText(message);
    m_error->show();
    m_awake.release();
    if (alsoSnackBar)
        showSnackBar(this, message);
}

void PlayerScreen::updateKeepAwake(bool playing)
{
    if (!playing) {
        m_awake.release();
        return;
    }
    if (m_awake.isHeld())
        return;
    const std::shared_ptr<KeepAwake> keepAwake = m_watch.value(keepAwakeProvider);
    if (keepAwake)
        m_awake = keepAwake->hold(QStringLiteral("Playing video"));
}

}  // namespace velmora
