/*
 * Turns player state into decisions and display text: clock and slider values, the action behind a
 * key press, track and chapter labels, the sleep tooltip and the subtitle options handed to mpv.
 * The functions keep no state and touch no engine; each answer follows from the arguments alone,
 * so callers may ask in whatever order they like. Key handling is the one layered part:
 * playerKeyAction asks shouldDeferToFocusedControl midway, which in turn asks
 * isRemoteNavigationKey.
 */
#include "data/player/player_control_rules.h"

#include "data/settings/subtitle_prefs.h"

#include <QColor>
#include <Qt>

#include <algorithm>
#include <cmath>

namespace velmora {

using namespace std::chrono;

// Fractions of a second are cut off, and hours appear only when there are some: 3725000 ms gives
// "1:02:05", 65000 ms gives "01:05".
QString formatPlayerTime(milliseconds time)
{
    const qint64 total = duration_cast<seconds>(time).count();
    const qint64 h = total / 3600;
    const qint64 m = total / 60 - 60 * h;
    const qint64 s = total - 60 * (total / 60);
    const QString ms = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h == 0 ? ms : QString::number(h) + QLatin1Char(':') + ms;
}

bool isBehindLive(bool live, milliseconds position, milliseconds duration, milliseconds engineLag)
{
    // Both tests compare whole seconds, so 5.9 s still counts as 5. With a duration of 60 s, a
    // position of 50 s and a lag of 4 s, 6 s remain and the viewer is behind; a lag of 4.5 s
    // leaves 5 and they are not.
    return live && duration_cast<seconds>(duration).count() > 5
        && duration_cast<seconds>(duration - position - engineLag).count() > 5;
}

milliseconds seekTarget(milliseconds position, milliseconds delta, milliseconds duration)
{
    milliseconds target = position + delta;
    if (target < 0ms)
        target = 0ms;
    // A duration of zero means no known end, so only the lower bound applies then.
    if (duration > 0ms && target > duration)
        target = duration;
    return target;
}

qint64 sliderMaximum(milliseconds duration)
{
    // At least 1, so the slider keeps a non-empty range while the duration is still zero.
    return std::max<qint64>(duration.count(), 1);
}

qint64 sliderValue(milliseconds position, milliseconds duration)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    return std::clamp<qint64>(position.count(), 0, std::max<qint64>(duration.count(), 0));
}

bool isRemoteNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

bool shouldDeferToFocusedControl(const PlayerKeyContext &context, int key)
{
    return !context.rootFocused
        && (context.controlsVisible || context.liveInfoVisible || context.diagnosticsVisible)
        && isRemoteNavigationKey(key);
}

PlayerKeyAction playerKeyAction(const PlayerKeyContext &context, int key)
{
    const bool enter = key == Qt::Key_Enter || key == Qt::Key_Return;
    // These keys are settled before the deferral below, so they work whatever control has the
    // focus.
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return PlayerKeyAction::back;
    case Qt::Key_MediaTogglePlayPause:
        return PlayerKeyAction::playPause;
    case Qt::Key_MediaPlay:
        return PlayerKeyAction::play;
    case Qt::Key_MediaPause:
        return PlayerKeyAction::pause;
    default:
        break;
    }
    if (context.live && (key == Qt::Key_C || key == Qt::Key_G))
        return PlayerKeyAction::openLiveGuide;
    // Must stay ahead of the zap and seek rules: with a control focused under a visible overlay,
    // Up or Left belongs to that control and must not change the channel or the position.
    if (shouldDeferToFocusedControl(context, key))
        return PlayerKeyAction::deferred;
    if (context.live && (key == Qt::Key_Select || enter))
        return PlayerKeyAction::toggleLiveInfo;
    if (context.live && (key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_ChannelUp))
        return PlayerKeyAction::zapPrevious;
    if (context.live && (key == Qt::Key_Down || key == Qt::Key_PageDown || key == Qt::Key_ChannelDown))
        return PlayerKeyAction::zapNext;
    if (!context.live && key == Qt::Key_Left)
        return PlayerKeyAction::seekBack;
    if (!context.live && key == Qt::Key_Right)
        return PlayerKeyAction::seekForward;
    if (context.live && (key == Qt::Key_Left || key == Qt::Key_Right))
        return context.liveInfoVisible ? PlayerKeyAction::handled : PlayerKeyAction::toggleLiveInfo;
    // Enter gets this far only when not live; Space does for both.
    if (key == Qt::Key_Space || enter)
        return PlayerKeyAction::toggleControls;
    return PlayerKeyAction::ignored;
}

QString trackLabel(const MediaTrack &track)
{
    // Blank text counts as missing, so a title of spaces falls through to the language, then Auto
    // or Off, then the id.
    const QString title = track.title.value_or(QString()).trimmed();
    const QString language = track.language.value_or(QString()).trimmed();
    if (!title.isEmpty() && !language.isEmpty())
        return title + QStringLiteral(" · ") + language;
    if (!title.isEmpty())
        return title;
    if (!language.isEmpty())
        return language;
    if (track.isAuto())
        return QStringLiteral("Auto");
    if (track.isOff())
        return QStringLiteral("Off");
    return QStringLiteral("Track ") + track.id;
}

std::optional<QString> storedAudioLanguage(const MediaTrack &track)
{
    const QString language = track.language.value_or(QString()).trimmed();
    if (language.isEmpty())
        return std::nullopt;
    return language;
}

std::optional<QString> storedSubtitleLanguage(const MediaTrack &track)
{
    // Off is stored as a choice of its own, whereas a track without a language stores nothing.
    if (track.isOff())
        return QStringLiteral("off");
    return storedAudioLanguage(track);
}

QString chapterTitle(const QList<Chapter> &chapters, qsizetype index)
{
    // An index out of range yields a default chapter instead of failing.
    const QString name = chapters.value(index).name;
    return name.isEmpty() ? QStringLiteral("Chapter ") + QString::number(index + 1) : name;
}

qsizetype currentChapter(const QList<Chapter> &chapters, qint64 positionMs)
{
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const bool last = i + 1 == chapters.size();
        // Needs chapters in ascending start order. A start belongs to its own chapter: with starts
        // 0 and 60000, position 60000 gives index 1. The last one has no end, and a position
        // before the first gives -1.
        if (positionMs >= chapters[i].startMs && (last || positionMs < chapters[i + 1].startMs))
            return i;
    }
    return -1;
}

QString sleepTooltip(std::optional<milliseconds> remaining)
{
    if (!remaining)
        return QStringLiteral("Sleep timer");
    // Counts the minute under way, so 90 s left reads "2 min" and 30 s reads "1 min", not 0.
    const qint64 minutes = duration_cast<std::chrono::minutes>(*remaining).count() + 1;
    return QStringLiteral("Sleep in ") + QString::number(minutes) + QStringLiteral(" min");
}

std::optional<QString> lastChannelId(const QStringList &recents, const QString &currentId)
{
    for (const QString &id : recents) {
        if (id != currentId)
            return id;
    }
    return std::nullopt;
}

}  // namespace velmora

namespace velmora {

namespace {

QString mpvColor(QRgb argb)
{
    // Alpha comes first, and the padding to eight digits keeps it in place when it is small or
    // zero.
    return QStringLiteral("#%1").arg(static_cast<quint32>(argb), 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QList<QPair<QByteArray, QString>> subtitleStyleOptions(const SubtitlePrefs &prefs)
{
    // The clamp keeps the alpha within its one byte. An opacity of 0.5 gives 127.5, rounded to
    // 128, and so the black "#80000000" below.
    const int backAlpha = std::clamp(static_cast<int>(std::lround(prefs.bgOpacity * 255.0)), 0, 255);
    return {
        {QByteArrayLiteral("sub-font-size"), QString::number(prefs.fontSize)},
        {QByteArrayLiteral("sub-color"), mpvColor(static_cast<QRgb>(prefs.textColor))},
        {QByteArrayLiteral("sub-back-color"), mpvColor(static_cast<QRgb>(backAlpha) << 24)},
        {QByteArrayLiteral("sub-bold"), QStringLiteral("no")},
        {QByteArrayLiteral("sub-align-x"), QStringLiteral("center")},
        {QByteArrayLiteral("sub-justify"), QStringLiteral("center")},
        {QByteArrayLiteral("sub-margin-x"), QStringLiteral("16")},
        {QByteArrayLiteral("sub-margin-y"), QStringLiteral("24")},
    };
}

}  // namespace velmora
