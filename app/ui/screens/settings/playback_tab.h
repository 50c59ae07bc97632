/*
 * Declares a widget that holds one watch, a copy of the preferences last shown and pointers to the
 * controls it must update later. The constructor sets these pointers through the add methods
 * before it first shows a value, so the accessors return existing widgets once the tab is
 * constructed.
 */
#pragma once

// The "Playback" tab: the theme, the subtitle style, the preferred languages, the default speed and the
// episode switches, each saved through its setter the moment it changes; then the per-channel overrides
// and the export page.

#include "data/settings/subtitle_prefs.h"
#include "platform/state/watch.h"
#include "ui/theme/app_theme.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QSlider;

namespace velmora {

class SettingsList;
class SettingsTile;
class SubtitlePrefsNotifier;
class ToggleSwitch;
// Declared without its values: a scoped enum has a known size, int by default, so it can be passed
// by value here.
enum class LanguageKind;

class PlaybackTab : public QWidget
{
    Q_OBJECT
public:
    explicit PlaybackTab(ProviderContainer &container, QWidget *parent = nullptr);

    // Returns before the question is answered; the answer is stored by a coroutine.
    void editLanguage(LanguageKind kind);

    [[nodiscard]] SettingsTile *themeTile() const { return m_themeTile; }
    [[nodiscard]] QButtonGroup *themeSegments() const { return m_themes; }
    // The accessors give the live controls. Calling setValue() on a slider saves a preference like
    // a drag does, whereas setChecked() on a switch saves nothing.
    [[nodiscard]] QSlider *fontSlider() const { return m_fontSlider; }
    [[nodiscard]] QLabel *fontLabel() const { return m_fontLabel; }
    [[nodiscard]] QSlider *opacitySlider() const { return m_opacitySlider; }
    [[nodiscard]] QLabel *opacityLabel() const { return m_opacityLabel; }
    [[nodiscard]] QList<QAbstractButton *> swatches() const { return m_swatches; }
    [[nodiscard]] SettingsTile *audioTile() const { return m_audioTile; }
    [[nodiscard]] SettingsTile *subtitleTile() const { return m_subtitleTile; }
    [[nodiscard]] SettingsTile *speedTile() const { return m_speedTile; }
    [[nodiscard]] QComboBox *speedChoice() const { return m_speed; }
    [[nodiscard]] ToggleSwitch *skipIntroSwitch() const { return m_skipIntro; }
    [[nodiscard]] ToggleSwitch *nextEpisodeSwitch() const { return m_nextEpisode; }
    [[nodiscard]] ToggleSwitch *downloadNextSwitch() const { return m_downloadNext; }

private:
    void addAppearance(SettingsList *list);
    void addSubtitleStyle(SettingsList *list);
    void addLanguagesAndSpeed(SettingsList *list);
    void addSwitchesAndLinks(SettingsList *list);
    // Sets label to the new value label, so the member passed in is valid after the call.
    QSlider *addSlider(SettingsList *list, const QString &title, int steps, QLabel *&label);
    ToggleSwitch *addSwitch(SettingsList *list, const QString &glyph, const QString &title, const QString &subtitle);
    void showPrefs(const SubtitlePrefs &prefs);
    void showTheme(ThemeMode mode);
    // Runs a setter of the preferences; a failure shows in a snack bar.
    void save(const std::function<QCoro::Task<>(SubtitlePrefsNotifier &)> &change);

    // Destroyed with the members, hence before QWidget's destructor deletes the child widgets that
    // the callbacks use.
    Watch m_watch;
    // Holds defaults until showPrefs() replaces it with a reported value.
    SubtitlePrefs m_prefs;
    SettingsTile *m_themeTile = nullptr;
    QButtonGroup *m_themes = nullptr;
    QSlider *m_fontSlider = nullptr;
    QLabel *m_fontLabel = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QLabel *m_opacityLabel = nullptr;
    // Same order and length as settings_text::kTextColors.
    QList<QAbstractButton *> m_swatches;
    SettingsTile *m_audioTile = nullptr;
    SettingsTile *m_subtitleTile = nullptr;
    SettingsTile *m_speedTile = nullptr;
    QComboBox *m_speed = nullptr;
    ToggleSwitch *m_skipIntro = nullptr;
    ToggleSwitch *m_nextEpisode = nullptr;
    ToggleSwitch *m_downloadNext = nullptr;
};

}  // namespace velmora
