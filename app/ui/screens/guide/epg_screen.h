#pragma once

// The programme guide of one live source on "/epg": a 30-hour grid of the channels with guide data, a
// toolbar that narrows it, keys that move along the time axis, and the programme sheet with catch-up
// playback and saving. It keeps no data beyond its view state.

#include "data/channel.h"
#include "data/guide/epg_index.h"
#include "data/live/panel_clocks_notifier.h"
#include "data/sources/iptv_provider.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"
#include "ui/screens/guide/guide_filters.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace velmora {

class BottomSheet;
class EpgGridView;
class EpgToolbar;
class LoaderImageSource;
class ProgrammeSheet;
class StateView;

class EpgScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    EpgScreen(ProviderContainer &container, IptvProviderPtr provider, QWidget *parent = nullptr);
    ~EpgScreen() override;

    [[nodiscard]] const IptvProviderPtr &provider() const { return m_provider; }

    void scrollToNow();
    void moveTimeline(qint64 deltaMinutes);
    // Handled (true) or ignored (false), as the guide's key table says.
    bool handleGuideKey(QKeyEvent *event);
    [[nodiscard]] bool textInputFocused() const;
    void onProgrammeTap(const Channel &channel, const EpgProgramme &programme);
    // The catch-up Channel of a past programme on this source, or none.
    [[nodiscard]] std::optional<Channel> catchupChannel(const Channel &channel, const EpgProgramme &programme) const;
    void saveCatchup(const Channel &channel, const EpgProgramme &programme, const QString &url);

    // What the screen shows, for tests and the screenshot tour.
    [[nodiscard]] EpgGridView *grid() const { return m_grid; }
    [[nodiscard]] EpgToolbar *toolbar() const { return m_toolbar; }
    [[nodiscard]] QString bodyText() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QToolButton *appBarButton(const QString &tooltip) const;
    [[nodiscard]] ProgrammeSheet *openSheet() const;
    [[nodiscard]] guide::EpgFilterKind filter() const { return m_filter; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeAppBar();
    void buildMessagePage();
    void buildGuidePage();
    void wireGuide();
    void watchGuide();
    void rebuild();
    void showMessage(const QString &text, bool busy);
    [[nodiscard]] QDateTime now() const;

    Watch m_watch;
    IptvProviderPtr m_provider;
    std::shared_ptr<LoaderImageSource> m_logos;
    QDateTime m_gridStart;
    QDateTime m_now;
    QTimer m_nowTimer;
    guide::EpgFilterKind m_filter = guide::EpgFilterKind::all;
    std::optional<QString> m_group;
    QString m_query;
    bool m_jumpedToNow = false;

    AsyncValue<LineUp> m_channels;
    AsyncValue<EpgIndex> m_index;
    guide::GuideLineUp m_lineUp;
    QStringList m_favorites;
    QStringList m_recents;
    PanelClocks m_panelClocks;

    QLabel *m_title = nullptr;
    QList<QToolButton *> m_appBarButtons;
    QStackedWidget *m_body = nullptr;
    StateView *m_state = nullptr;
    QWidget *m_messagePage = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_guidePage = nullptr;
    EpgToolbar *m_toolbar = nullptr;
    EpgGridView *m_grid = nullptr;
    QPointer<BottomSheet> m_sheet;
};

}  // namespace velmora
