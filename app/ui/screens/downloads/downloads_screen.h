#pragma once

// "/downloads": the current profile's films and episodes saved for offline viewing, newest first; a
// finished one plays from its file, a running one can be stopped, any one deleted (no confirmation).

#include "ui/screens/downloads/offline_list_page.h"

namespace velmora {

class DownloadsScreen : public OfflineListPage
{
    Q_OBJECT
public:
    explicit DownloadsScreen(ProviderContainer &container, QWidget *parent = nullptr);

protected:
    void act(const QString &id, OfflineAction action) override;
};

}  // namespace velmora
