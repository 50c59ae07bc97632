/*
 * Declares the home as a route page that is driven from two sides: the router calls setCovered,
 * and the controls call the public operations. Both end in the private chain of resolve,
 * watchSource and render, which runs on the members below. The accessors report what that chain
 * last settled, and the widget pointers they return stay owned by the screen's widget tree.
 */
#pragma once

// The live-TV home on "/live": pick a live source, narrow its line-up by category and search, start a
// channel. It keeps only its selection (source, category, query); everything else is re-derived from the
// watched providers on every change (ui/screens/live/home_derivations.h, home_rows.h), the line-up's own
// structures once per line-up.

#include "data/guide/epg_index.h"
#include "data/live/channel_prefs.h"
#include "data/playback/playback_notifier.h"
#include "data/sources/provider_store.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"
#include "ui/screens/live/home_derivations.h"
#include "ui/screens/live/home_menu.h"

#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;
class QStackedWidget;
class QToolButton;

namespace velmora {

class ChannelPanel;
class HomeBanners;
class HomeBottomNav;
class HomeNarrowHeader;
class HomeNavRail;
class HomeSidebar;
class LoaderImageSource;

class HomeScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    // The page shown in the stack. A failed channel load counts as content, because the failure is
    // shown inside the channel panel; message is for trouble with the source list itself.
    enum class Body { loading, message, onboarding, content };

    explicit HomeScreen(ProviderContainer &container, QWidget *parent = nullptr);
    // Defined in the source file, where LoaderImageSource is a complete type, as its unique_ptr
    // needs for deletion. It also fixes the order in which subscriptions, views and image source
    // go.
    ~HomeScreen() override;

    void setCovered(bool covered) override;

    // The user operations, as the controls call them.
    void chooseProvider(const IptvProviderPtr &provider);
    void chooseCategory(const CategorySelection &category);
    void changeQuery(const QString &query);
    // Returns at once; the question and the removal go on in confirmAndRemove.
    void removeProvider();
    void openWizard();
    void play(const Channel &channel);
    void openInMiniPlayer(const Channel &channel);
    // The four-channel picker over the visible channels; its choice opens the multi-view.
    void openQuadView(const QStringList &firstIds);
    void toggleFavourite(const Channel &channel);
    void chooseMenuEntry(const QString &value);

    [[nodiscard]] Body body() const { return m_shownBody; }
    [[nodiscard]] QString messageText() const;
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] const IptvProviderPtr &selectedProvider() const { return m_selected; }
    [[nodiscard]] const CategorySelection &category() const { return m_category; }
    [[nodiscard]] const QString &query() const { return m_query; }
    // Worked out on each call from the width, the library and the selection, so the result
    // shouldn't be kept.
    [[nodiscard]] QList<MenuEntry> moreMenu() const;
    [[nodiscard]] ChannelPanel *panel() const { return m_panel; }
    [[nodiscard]] HomeSidebar *sidebar() const { return m_sidebar; }
    [[nodiscard]] HomeNarrowHeader *narrowHeader() const { return m_narrow; }
    [[nodiscard]] HomeNavRail *rail() const { return m_rail; }
    [[nodiscard]] HomeBottomNav *bottomNav() const { return m_bottom; }
    [[nodiscard]] HomeBanners *banners() const { return m_banners; }
    [[nodiscard]] QToolButton *tuneAction() const { return m_tune; }
    [[nodiscard]] QToolButton *searchAction() const { return m_searchAction; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildAppBar(QWidget *bar);
    [[nodiscard]] QWidget *buildBody(ProviderContainer &container);
    void buildChannelColumn(QVBoxLayout *column);
    void watchProviders();
    void resolve();
    void watchSource();
    void render();
    void showBody(Body body, const QString &message = {}, bool error = false);
    void applyLayout();
    void chooseNav(const QString &value);
    void search();
    [[nodiscard]] ChannelPrefs prefs() const;
    void renderFailure(const QString &text);
    void retryChannels();
    // Both coroutines are static and take their data by value, since the screen may be deleted
    // while they wait. They reach it only through the QPointer.
    static QCoro::Task<> confirmAndRemove(QPointer<HomeScreen> self, IptvProviderPtr source);
    static QCoro::Task<> pickQuadChannels(QPointer<HomeScreen> self, LineUp channels, QStringList firstIds);

    // Carries the subscriptions whose callbacks capture this screen, so the destructor clears it
    // before anything else.
    Watch m_watch;
    // Exists only while the home is uncovered; resetting it ends the guide refresh subscription
    // without touching those in m_watch.
    std::unique_ptr<Watch> m_refreshWatch;
    // The channel panel holds a plain pointer to this, so it must live longer than the panel.
    std::unique_ptr<LoaderImageSource> m_images;

    // The screen's own state.
    IptvProviderPtr m_selected;
    // Kept across reloads and failed loads; choosing or removing a source sets it back to all
    // channels.
    CategorySelection m_category;
    QString m_query;

    // What the providers last said.
    AsyncValue<SourceList> m_providers;
    AsyncValue<LineUp> m_channels;
    // Empty until the preferences of the selected source arrive; read it through prefs(), which
    // fills in the defaults.
    std::optional<ChannelPrefs> m_prefs;
    QStringList m_favourites;
    QStringList m_recents;
    EpgIndex m_guide;
    PlaybackPositions m_positions;

    // Derived on every render, but the line-up's structures only once per line-up.
    QList<LiveProviderOption> m_options;
    HomeLineUp m_lineUp;
    bool m_library = false;
    // Starts as a guess and is set by applyLayout at the end of construction and on each resize.
    bool m_wide = true;
    // Turns true once the list has been given the focus, and stays so for the life of the screen.
    bool m_focusedList = false;
    Body m_shownBody = Body::loading;

    QToolButton *m_searchAction = nullptr;
    QToolButton *m_tune = nullptr;
    QToolButton *m_more = nullptr;
    // Null before buildBody and after the destructor has deleted the pages; render checks it for
    // that reason.
    QStackedWidget *m_stack = nullptr;
    QWidget *m_skeleton = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_onboarding = nullptr;
    QWidget *m_content = nullptr;
    HomeNavRail *m_rail = nullptr;
    QWidget *m_railDivider = nullptr;
    HomeSidebar *m_sidebar = nullptr;
    QWidget *m_sidebarDivider = nullptr;
    HomeNarrowHeader *m_narrow = nullptr;
    QWidget *m_narrowDivider = nullptr;
    HomeBanners *m_banners = nullptr;
    ChannelPanel *m_panel = nullptr;
    HomeBottomNav *m_bottom = nullptr;
    QWidget *m_bottomDivider = nullptr;
};

}  // namespace velmora
