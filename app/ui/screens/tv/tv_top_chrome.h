#pragma once

// The hub's top bar (`_TopChrome`): a band shaded from dark to clear with the brand word at the left and
// the "Search", "Profile" and "Settings" pills at the right; and the page "Search" opens for now
// (`_NotImpl`), which says "Coming soon" and is left with its back control, Escape, the remote's Back or
// the mouse's back button.

#include <QWidget>

namespace velmora {

class TvButton;

class TvTopChrome : public QWidget
{
    Q_OBJECT
public:
    explicit TvTopChrome(QWidget *parent = nullptr);

    [[nodiscard]] QList<TvButton *> buttons() const { return {m_search, m_profile, m_settings}; }
    // Once the page is scrolled, the band is solid, so what passes under it (the hero's title) never shows
    // through the mark.
    void setSolid(bool solid);
    [[nodiscard]] bool isSolid() const { return m_solid; }

Q_SIGNALS:
    void searchChosen();
    void profileChosen();
    void settingsChosen();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TvButton *m_search;
    TvButton *m_profile;
    TvButton *m_settings;
    bool m_solid = false;
};

// Pushes the "Coming soon" page on anchor's router; the router disposes of it when it is left. Nullptr
// when anchor is not on a routed page.
QWidget *openComingSoonPage(QWidget *anchor);

}  // namespace velmora
