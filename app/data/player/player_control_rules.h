#pragma once

// The rules of the player's controls as plain functions: time text, the live badge, seek targets, the key
// table with its defer rule, track labels and the picks' stored languages, chapters, the sleep button and
// the last-channel pick. The screen only reads them.

#include "data/player/player_outside_areas.h"
#include "platform/media/media_track.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velmora {

// "mm:ss" below an hour, else "h:mm:ss".
[[nodiscard]] QString formatPlayerTime(std::chrono::milliseconds time);

// Live, more than 5 whole seconds long and more than 5 whole seconds behind the end. engineLag is how far
// behind the end the engine's own buffering left playback (the first fill, a refill after a track change):
// only the distance the user chose (a pause, a seek back) counts.
[[nodiscard]] bool isBehindLive(bool live, std::chrono::milliseconds position, std::chrono::milliseconds duration,
                                std::chrono::milliseconds engineLag = std::chrono::milliseconds(0));

// position + delta, not below zero and not beyond a known (non-zero) duration.
[[nodiscard]] std::chrono::milliseconds seekTarget(std::chrono::milliseconds position, std::chrono::milliseconds delta,
                                                   std::chrono::milliseconds duration);

// The slider's upper end (at least 1) and its resting value, both in milliseconds.
[[nodiscard]] qint64 sliderMaximum(std::chrono::milliseconds duration);
[[nodiscard]] qint64 sliderValue(std::chrono::milliseconds position, std::chrono::milliseconds duration);

// Arrows, Select, Enter (both keys) and Space: the keys a focused control may take.
[[nodiscard]] bool isRemoteNavigationKey(int key);

enum class PlayerKeyAction {
    ignored,      // the key goes on
    deferred,     // the key goes on to the focused control
    handled,      // taken, nothing to do
    back,
    playPause,
    play,
    pause,
    openLiveGuide,
    toggleLiveInfo,
    zapPrevious,
    zapNext,
    seekBack,
    seekForward,
    toggleControls,
};

struct PlayerKeyContext
{
    bool live = false;
    bool rootFocused = true;  // the page itself, not one of its controls, holds focus
    bool controlsVisible = true;
    bool liveInfoVisible = false;
    bool diagnosticsVisible = false;
};

// The focused control takes the key: the page does not hold focus, something is shown and it is a
// navigation key.
[[nodiscard]] bool shouldDeferToFocusedControl(const PlayerKeyContext &context, int key);
// One key press (never a release or an auto-repeat).
[[nodiscard]] PlayerKeyAction playerKeyAction(const PlayerKeyContext &context, int key);

// "title · language", either alone, or "Auto", "Off", "Track <id>".
[[nodiscard]] QString trackLabel(const MediaTrack &track);
// What a pick stores as the preferred and the item's language; none stores nothing.
[[nodiscard]] std::optional<QString> storedAudioLanguage(const MediaTrack &track);
[[nodiscard]] std::optional<QString> storedSubtitleLanguage(const MediaTrack &track);

// The name, or "Chapter <n>" counted from 1.
[[nodiscard]] QString chapterTitle(const QList<Chapter> &chapters, qsizetype index);
// The chapter playing at positionMs, or -1 before the first.
[[nodiscard]] qsizetype currentChapter(const QList<Chapter> &chapters, qint64 positionMs);

// "Sleep timer", or "Sleep in <whole minutes + 1> min" while one runs.
[[nodiscard]] QString sleepTooltip(std::optional<std::chrono::milliseconds> remaining);
inline constexpr int kSleepMinutes[] = {15, 30, 45, 60, 90};

// The first recent id that is not the current one; an older one is never offered in its place.
[[nodiscard]] std::optional<QString> lastChannelId(const QStringList &recents, const QString &currentId);

}  // namespace velmora

namespace velmora {

struct SubtitlePrefs;

// The engine's subtitle options for a style: size, colour, a black background at the style's opacity,
// normal weight, centred, 16 px from the sides and 24 from the bottom.
[[nodiscard]] QList<QPair<QByteArray, QString>> subtitleStyleOptions(const SubtitlePrefs &prefs);

}  // namespace velmora
