#pragma once

// The hub's status cards: provisioning warnings with Retry, the update on offer with its download, and
// the live-TV subscription's expiry chip.

#include "platform/state/watch.h"
#include "ui/screens/library/hub_texts.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class BusyButton;
class IconButton;
class LineIconLabel;

class ProvisionWarningBanner : public QWidget
{
    Q_OBJECT
public:
    // onRecovered runs when a retry ends without warnings (the library lists reload).
    ProvisionWarningBanner(ProviderContainer &container, std::function<void()> onRecovered,
                           QWidget *parent = nullptr);

    void setWarnings(const QStringList &warnings);
    // Provisions again; a failure shows "Retry failed: " and the banner stays usable.
    void retry();

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QStringList details() const;
    [[nodiscard]] BusyButton *retryButton() const { return m_retry; }

private:
    static QCoro::Task<> retryFlow(QPointer<ProvisionWarningBanner> self, ProviderContainer &container);
    void setBusy(bool busy);

    Watch m_watch;
    std::function<void()> m_onRecovered;
    bool m_busy = false;
    QLabel *m_headline;
    QLabel *m_details;
    BusyButton *m_retry;
};

class UpdateAvailableBanner : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateAvailableBanner(ProviderContainer &container, QWidget *parent = nullptr);

    [[nodiscard]] bool isShowingCard() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString detail() const;   // notes, error, or the download line
    // A failure the notes would hide: shown under them.
    [[nodiscard]] QString failure() const;
    [[nodiscard]] QPushButton *actionButton() const { return m_action; }
    [[nodiscard]] IconButton *dismissButton() const { return m_dismiss; }
    [[nodiscard]] QProgressBar *progressBar() const { return m_progress; }

private:
    Watch m_watch;
    QWidget *m_card;
    QLabel *m_title;
    QLabel *m_detail;
    QLabel *m_failure;
    QProgressBar *m_progress;
    QPushButton *m_action;
    IconButton *m_dismiss;
};

class LiveTvExpiryChip : public QWidget
{
    Q_OBJECT
public:
    explicit LiveTvExpiryChip(ProviderContainer &container, QWidget *parent = nullptr);

    [[nodiscard]] bool isShowingChip() const;
    [[nodiscard]] QString text() const;
    [[nodiscard]] ExpiryForm form() const { return m_form; }

private:
    void present(const std::optional<QDateTime> &expiry);

    Watch m_watch;
    QWidget *m_chip;
    LineIconLabel *m_icon;
    QLabel *m_text;
    ExpiryForm m_form = ExpiryForm::activeUntil;
};

}  // namespace velmora
