#pragma once

// The player's side of the downloads: the file of a completed download or saved programme, the fetch-ahead's
// automatic enqueue of an episode and the removal of an automatic download once it was watched to the end.

#include "data/player/player_outside_areas.h"

#include <QPointer>

namespace velmora {

class DownloadsForPlayer final : public PlayerDownloads
{
public:
    explicit DownloadsForPlayer(ProviderContainer &container)
        : m_container(&container)
    {
    }
    [[nodiscard]] QCoro::Task<std::optional<QString>> localPath(QString itemId) override;
    [[nodiscard]] QCoro::Task<> enqueueAutomatic(Channel episode) override;
    [[nodiscard]] QCoro::Task<> deleteFinishedAutomatic(QString itemId) override;
    [[nodiscard]] QCoro::Task<> markUnplayable(QString itemId, QString why) override;

private:
    QPointer<ProviderContainer> m_container;
};

}  // namespace velmora
