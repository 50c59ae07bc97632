#pragma once

// "/recordings": the catch-up programmes saved from the guide, in the order the recordings keep (newest
// saved first); a finished one plays from its file, a running one can be stopped, any one deleted.

#include "ui/screens/downloads/offline_list_page.h"

namespace velmora {

class RecordingsScreen : public OfflineListPage
{
    Q_OBJECT
public:
    explicit RecordingsScreen(ProviderContainer &container, QWidget *parent = nullptr);

protected:
    void act(const QString &id, OfflineAction action) override;
};

}  // namespace velmora
