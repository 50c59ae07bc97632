#pragma once

// "/pair-tv": signs this device in with a phone that is already signed in. It asks the account server
// for a short code, shows it as text and as a QR code of the pairing link, counts its lifetime down and
// polls until the phone approves; the approval's token is adopted once, then "/" opens. Answers for an
// earlier code, or after an approval was taken, are ignored, so a late "expired" never ends a new code.

#include "platform/state/watch.h"
#include "ui/router/route_page.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

class Clock;
class QrTile;
class Spinner;

class PairTvScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 2000;
    static constexpr int kCountdownMs = 1000;

    explicit PairTvScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~PairTvScreen() override;

    // A fresh code and both timers ("Get a new code"); nothing while a code is fetched or a token adopted.
    void begin();
    // One poll tick.
    void poll();

    [[nodiscard]] const std::optional<QString> &code() const { return m_code; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool isPolling() const { return m_pollTimer.isActive(); }
    [[nodiscard]] QString countdownText() const;
    [[nodiscard]] QrTile *qrTile() const { return m_qr; }
    [[nodiscard]] QPushButton *restartButton() const { return m_restart; }
    [[nodiscard]] QPushButton *passwordButton() const { return m_password; }

    void dispose() override;

private:
    [[nodiscard]] QWidget *buildColumn();
    [[nodiscard]] QWidget *buildErrorBox(QWidget *parent);
    void render();
    void fail(const QString &message);
    void adopt(const QString &token);
    void typePassword();
    [[nodiscard]] QDateTime now() const;
    static QCoro::Task<> fetchCode(QPointer<PairTvScreen> self, ProviderContainer &container, int attempt);
    static QCoro::Task<> pollOnce(QPointer<PairTvScreen> self, ProviderContainer &container, int attempt,
                                  QString code, QString pollKey);
    static QCoro::Task<> adoptToken(QPointer<PairTvScreen> self, ProviderContainer &container, QString token);

    Watch m_watch;
    std::shared_ptr<Clock> m_clock;
    std::optional<QString> m_code;
    std::optional<QString> m_pollKey;
    std::optional<QDateTime> m_expiry;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_adopting = false;   // an approval was taken: later answers change nothing
    int m_attempt = 0;         // which code the answers in flight belong to
    QTimer m_pollTimer;
    QTimer m_countdownTimer;
    Spinner *m_spinner = nullptr;
    QrTile *m_qr = nullptr;
    QLabel *m_countdown = nullptr;
    QWidget *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_restart = nullptr;
    QPushButton *m_password = nullptr;
};

}  // namespace velmora
