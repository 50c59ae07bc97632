#pragma once

// Tells the user that the saved account sign-in expired: shown only while the auth state carries its
// message, with a "Sign in" button; the page that holds the banner opens the sign-in on its request.

#include "platform/state/watch.h"

#include <QMargins>
#include <QWidget>

class QLabel;

namespace velmora {

class CloudSyncBanner : public QWidget
{
    Q_OBJECT
public:
    CloudSyncBanner(ProviderContainer &container, QMargins insets = {}, QWidget *parent = nullptr);

    [[nodiscard]] bool isShowingCard() const { return m_card && !m_card->isHidden(); }
    [[nodiscard]] QString messageText() const;
    void signIn();

Q_SIGNALS:
    void signInRequested();

private:
    Watch m_watch;
    QWidget *m_card = nullptr;
    QLabel *m_message = nullptr;
};

}  // namespace velmora
