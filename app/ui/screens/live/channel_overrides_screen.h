#pragma once

// "/channel-overrides": the audio and subtitle languages the player remembers per item, each clearable on
// its own, and all at once after a confirmation.

#include "data/player/channel_track_overrides_notifier.h"
#include "data/player/override_names.h"
#include "platform/state/watch.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace velmora {

class OpeningFocus;

class ChannelOverridesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ChannelOverridesScreen(ProviderContainer &container, QWidget *parent = nullptr);

    // A row's menu choice: "clear_audio", "clear_sub" or "clear_all".
    void choose(const QString &id, const QString &value);
    void clearAll();

    [[nodiscard]] QStringList shownIds() const;
    [[nodiscard]] QListWidget *list() const { return m_list; }
    [[nodiscard]] QPushButton *clearAllButton() const { return m_clearAll; }
    [[nodiscard]] QString messageText() const;

private:
    void showValue(const AsyncValue<ChannelTrackOverrides> &value);
    void fillList();
    void nameRows();
    static QCoro::Task<> clearEvery(QPointer<ChannelOverridesScreen> self, ChannelTrackOverrides shown);

    Watch m_watch;
    ChannelTrackOverrides m_shown;  // in the map's order
    OverrideNames m_names;
    QPushButton *m_clearAll;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QLabel *m_message;
    QListWidget *m_list;
    OpeningFocus *m_openingFocus;
};

}  // namespace velmora
