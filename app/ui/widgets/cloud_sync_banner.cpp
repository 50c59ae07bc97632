/*
 * Builds a warning card that starts hidden and follows the auth provider: the watch callback sets
 * the card's text and visibility from the state it is handed. The button goes through signIn,
 * which just emits signInRequested and leaves the sign-in itself to whoever is connected.
 */
#include "ui/widgets/cloud_sync_banner.h"

#include "data/account/auth/auth_notifier.h"
#include "ui/widgets/plain_label.h"
#include "ui/theme/text_role.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

CloudSyncBanner::CloudSyncBanner(ProviderContainer &container, QMargins insets, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("cloudSyncCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_card);
    auto *icon = new QLabel(QStringLiteral("☁"), m_card);
    setTextRole(icon, TextRole::Icon);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Cloud sign-in needs attention"), m_card);
    setTextRole(title, TextRole::Strong);
    m_message = plainLabel({}, m_card);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);  // the server's words and address
    texts->addWidget(title);
    texts->addWidget(m_message);
    auto *button = new QPushButton(QStringLiteral("Sign in"), m_card);
    connect(button, &QPushButton::clicked, this, &CloudSyncBanner::signIn);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(button);
    outer->addWidget(m_card);
    m_card->hide();
    m_watch(authProvider, [this](const AsyncValue<AuthState> &auth) {
        // Without a value this is null and the card hides, just as it does for a state whose
        // message is missing or empty.
        const AuthState *state = auth.valueOrNull();
        const bool show = state && state->message && !state->message->isEmpty();
        if (show)
            m_message->setText(*state->message + QStringLiteral("\n") + state->serverUrl);
        m_card->setVisible(show);
    });
}

QString CloudSyncBanner::messageText() const
{
    // The label keeps its last text after the card hides, so the card is asked first. That check
    // reads the card's own hidden flag, which stays clear even while the page around it is not on
    // screen.
    return isShowingCard() ? m_message->text() : QString();
}

void CloudSyncBanner::signIn()
{
    Q_EMIT signInRequested();
}

}  // namespace velmora
