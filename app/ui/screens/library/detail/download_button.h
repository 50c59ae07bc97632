#pragma once

// A film's download control over the profile's downloads: "Download"; "Cancel" or the percentage while it
// runs; "Downloaded", which asks before it deletes the offline copy; "Retry download" after a failure.

#include "data/catalogue/catalogue_records.h"
#include "data/downloads/download.h"
#include "platform/state/watch.h"
#include "ui/screens/library/detail/detail_rules.h"

#include <QPushButton>

#include <optional>

namespace velmora {

class DownloadButton : public QPushButton
{
    Q_OBJECT
public:
    DownloadButton(ProviderContainer &container, IptvProviderPtr provider, VodItem film, QWidget *parent = nullptr);

    [[nodiscard]] const DownloadButtonState &state() const { return m_state; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void showState(const std::optional<Download> &download);
    void redrawIcon();
    void press();
    [[nodiscard]] QCoro::Task<> enqueue(bool announce);
    [[nodiscard]] QCoro::Task<> removeAfterAsking();
    [[nodiscard]] QCoro::Task<> retry();

    Watch m_watch;
    IptvProviderPtr m_provider;
    VodItem m_film;
    DownloadButtonState m_state;
};

}  // namespace velmora
