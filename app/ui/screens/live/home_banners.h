#pragma once

// The one banner over the live home's channel panel: the set-up suggestion for a long line-up, or the
// bar that says filters hide channels; and the profile button of the home's bar.

#include "platform/state/watch.h"
#include "ui/screens/live/home_rows.h"

#include <QToolButton>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace velmora {

class HomeBanners : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> openWizard;
        std::function<void()> markSetupDone;
        std::function<void()> clearFilters;
    };
    explicit HomeBanners(Actions actions, QWidget *parent = nullptr);

    void show(HomeBanner banner, qsizetype allChannels, qsizetype hiddenCount);
    [[nodiscard]] HomeBanner shown() const { return m_shown; }
    [[nodiscard]] QString text() const;
    [[nodiscard]] QPushButton *clearButton() const { return m_clear; }
    [[nodiscard]] QPushButton *dismissButton() const { return m_dismiss; }

private:
    Actions m_actions;
    HomeBanner m_shown = HomeBanner::none;
    QWidget *m_setup;
    QLabel *m_setupText;
    QPushButton *m_dismiss;
    QWidget *m_filters;
    QLabel *m_filtersText;
    QPushButton *m_clear;
};

// The current profile's emoji on a circle of its colour; tooltip "Switch profile (<name>)".
class ProfileAvatarButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ProfileAvatarButton(ProviderContainer &container, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Watch m_watch;
    QString m_emoji;
    QString m_initial;
    QColor m_colour;
};

}  // namespace velmora
