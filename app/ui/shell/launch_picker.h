#pragma once

#include "platform/state/watch.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

class TileGridView;
class TileListModel;

// The profiles grid in launch mode; calls onPicked for every pick, the profile already current included,
// and whenever the current profile id changes while shown.
class LaunchPicker : public QWidget
{
    Q_OBJECT
public:
    LaunchPicker(ProviderContainer &container, std::function<void()> onPicked, QWidget *parent = nullptr);

    [[nodiscard]] TileGridView *grid() const { return m_grid; }
    [[nodiscard]] TileListModel *tiles() const { return m_tiles; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(const QString &profileId);
    static QCoro::Task<> pick(QPointer<LaunchPicker> self, ProviderContainer &container, QString profileId);

    Watch m_watch;
    TileListModel *m_tiles;
    TileGridView *m_grid;
    ProviderSubscription m_currentId;
    std::function<void()> m_onPicked;
};

}  // namespace velmora
