/*
 * Turns stored downloads and recordings into plain row values for the lists, and finished files
 * into channels the player can open. Each row builder starts from defaults shared by its statuses
 * and lets a switch override icon, tones, progress and buttons; Retry is added after the switch,
 * when the caller says it is possible. Stored error text goes through storedFailureWords and
 * redact before it reaches a row.
 */
#include "ui/screens/downloads/offline_rows.h"

#include "data/player/item_kind.h"
#include "platform/failure_text.h"
#include "platform/net/redact.h"

#include <algorithm>

namespace velmora {

namespace {

QString providerIdOf(const QString &id)
{
    // Takes the first field alone: "p1:movie:7" gives "p1", and an id that starts with a colon
    // gives an empty provider.
    return id.section(QLatin1Char(':'), 0, 0);
}

// Outside text on one line: a server's error may carry line breaks of its own.
QString oneLine(const QString &text)
{
    // simplified() trims the ends and turns each run of whitespace, line breaks included, into one
    // space.
    return redact(text).simplified();
}

}  // namespace

QString actionTooltip(OfflineAction action)
{
    switch (action) {
    case OfflineAction::play: return QStringLiteral("Play");
    case OfflineAction::cancel: return QStringLiteral("Cancel");
    case OfflineAction::retry: return QStringLiteral("Retry");
    case OfflineAction::remove: break;
    }
    return QStringLiteral("Delete");
}

namespace downloads_screen {

// The unit is chosen before rounding, so 1048575 is still below a megabyte and reads "1024.0 KB".
// GB is the last unit: 2048 of them read "2048.00 GB".
QString fmt(qint64 n)
{
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    if (n < kb)
        return QString::number(n) + QStringLiteral(" B");
    if (n < mb)
        return QString::number(double(n) / double(kb), 'f', 1) + QStringLiteral(" KB");
    if (n < gb)
        return QString::number(double(n) / double(mb), 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(n) / double(gb), 'f', 2) + QStringLiteral(" GB");
}

OfflineProgress progress(qint64 downloaded, std::optional<qint64> total)
{
    OfflineProgress block;
    // A total of 0 would divide by zero, so it gives a moving bar while the text still ends in "/
    // 0 B". Bytes beyond the total are clamped for the bar alone: 5 of 4 gives 1.0 and "5 B / 4
    // B".
    if (total && *total >= 1)
        block.fraction = std::clamp(double(downloaded) / double(*total), 0.0, 1.0);
    block.bytes = total ? fmt(downloaded) + QStringLiteral(" / ") + fmt(*total) : fmt(downloaded);
    return block;
}

OfflineRow row(const Download &download, bool retryable)
{
    OfflineRow r;
    r.id = download.id;
    r.title = download.title;
    r.subtitle = downloadStatusName(download.status);
    r.actions = {OfflineAction::remove};
    switch (download.status) {
    case DownloadStatus::queued:
        r.glyph = LineGlyph::clock;
        break;
    case DownloadStatus::downloading:
        r.glyph = LineGlyph::download;
        // The progress block takes the subtitle's place; the delegate measures a plain row for one
        // of the two.
        r.subtitle.clear();
        r.progress = progress(download.bytesDownloaded, download.bytesTotal);
        r.actions = {OfflineAction::cancel, OfflineAction::remove};
        break;
    case DownloadStatus::completed:
        r.glyph = LineGlyph::checkCircle;
        r.glyphTone = OfflineTone::accent;
        r.actions = {OfflineAction::play, OfflineAction::remove};
        break;
    case DownloadStatus::failed:
        r.glyph = LineGlyph::errorCircle;
        r.glyphTone = OfflineTone::error;
        // A missing or blank error leaves the status name as the subtitle.
        if (download.error && !download.error->trimmed().isEmpty())
            r.subtitle = oneLine(
                storedFailureWords(*download.error, {.item = downloadItemWords(download.id), .server = {}}));
        r.subtitleTone = OfflineTone::error;
        break;
    case DownloadStatus::cancelled:
        r.glyph = LineGlyph::cancelCircle;
        break;
    }
    if (retryable && (download.status == DownloadStatus::failed || download.status == DownloadStatus::cancelled))
        r.actions.prepend(OfflineAction::retry);
    return r;
}

QList<Download> newestFirst(QList<Download> downloads)
{
    // The comparison is strict, since std::sort needs one that is false for equal items. The list
    // is a copy, so the caller's order is untouched.
    std::sort(downloads.begin(), downloads.end(),
              [](const Download &a, const Download &b) { return a.updatedAtMs > b.updatedAtMs; });
    return downloads;
}

Channel channel(const Download &download)
{
    Channel c;
    c.id = download.id;
    c.providerId = providerIdOf(download.id);
    c.name = download.title;
    c.url = download.filePath;
    c.logo = download.poster;
    return c;
}

}  // namespace downloads_screen

namespace recordings_screen {

QString dateLabel(const QDateTime &start)
{
    // The zone can move the date too: 23:30 UTC on 6 March reads "3/7 00:30" one hour ahead, month
    // first.
    const QDateTime local = start.toLocalTime();
    return QStringLiteral("%1/%2 %3")
        .arg(local.date().month())
        .arg(local.date().day())
        .arg(local.time().toString(QStringLiteral("HH:mm")));
}

OfflineRow recordingTile(const Recording &recording, bool retryable)
{
    OfflineRow r;
    r.id = recording.id;
    r.title = recording.title;
    r.boxedGlyph = true;
    r.subtitle = recording.channelName + QStringLiteral(" · ") + dateLabel(recording.programmeStart);
    switch (recording.status) {
    case RecordingStatus::downloading:
        r.glyph = LineGlyph::download;
        r.progress = downloads_screen::progress(recording.bytesDownloaded, recording.bytesTotal);
        r.actions = {OfflineAction::cancel};
        break;
    case RecordingStatus::completed:
        r.glyph = LineGlyph::film;
        r.glyphTone = OfflineTone::accent;
        r.actions = {OfflineAction::play};
        break;
    case RecordingStatus::failed:
        r.glyph = LineGlyph::errorCircle;
        r.glyphTone = OfflineTone::error;
        if (recording.error && !recording.error->trimmed().isEmpty())
            r.note = redact(storedFailureWords(*recording.error, {.item = recordingItemWords(), .server = {}}));
        r.noteTone = OfflineTone::error;
        break;
    case RecordingStatus::cancelled:
        r.glyph = LineGlyph::cancelCircle;
        r.note = QStringLiteral("Cancelled");
        r.noteTone = OfflineTone::disabled;
        break;
    }
    if (retryable && (recording.status == RecordingStatus::failed || recording.status == RecordingStatus::cancelled))
        r.actions.append(OfflineAction::retry);
    // Delete goes last in every status, which gives Play, Delete or Retry, Delete, as in a
    // download's row.
    r.actions.append(OfflineAction::remove);
    return r;
}

Channel channel(const Recording &recording)
{
    Channel c;
    c.id = recordingChannelId(recording.id);
    // Taken from the channel's id, not from c.id: that one starts with "rec:", which would make
    // the provider "rec".
    c.providerId = providerIdOf(recording.channelId);
    c.name = recording.title;
    c.url = recording.filePath;
    c.logo = recording.logo;
    return c;
}

}  // namespace recordings_screen

}  // namespace velmora
