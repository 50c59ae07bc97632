#include "data/player/tracked_player_profile.h"

namespace velmora {

namespace {

// Hardware decoding that copies frames back, so the render path stays the same.
#if defined(Q_OS_MACOS)
const QString kCopyBackDecoding = QStringLiteral("videotoolbox-copy");
#else
const QString kCopyBackDecoding = QStringLiteral("auto-copy");
#endif

}  // namespace

qint64 demuxerBufferBytes(TrackedPlayerProfile profile)
{
    return profile == TrackedPlayerProfile::standard ? 134217728 : 33554432;
}

std::chrono::milliseconds stallTimeout(TrackedPlayerProfile profile)
{
    // A live server that stops sending is gone long before a film's server that is slow for a while.
    return profile == TrackedPlayerProfile::standard ? std::chrono::seconds(30) : std::chrono::seconds(10);
}

std::chrono::milliseconds openTimeout(TrackedPlayerProfile profile)
{
    // An on-demand server may first have to find or transcode the file.
    return profile == TrackedPlayerProfile::standard ? std::chrono::seconds(30) : std::chrono::seconds(15);
}

QList<QPair<QByteArray, QString>> profileProperties(TrackedPlayerProfile profile)
{
    switch (profile) {
    case TrackedPlayerProfile::quadView:
        return {{"hwdec", QStringLiteral("no")},
                {"demuxer-readahead-secs", QStringLiteral("1")},
                {"demuxer-max-bytes", QStringLiteral("16777216")},
                {"demuxer-max-back-bytes", QStringLiteral("0")}};
    case TrackedPlayerProfile::liveTv:
        return {{"hwdec", kCopyBackDecoding},
                {"demuxer-readahead-secs", QStringLiteral("2")},
                {"demuxer-max-bytes", QStringLiteral("33554432")},
                {"demuxer-max-back-bytes", QStringLiteral("0")}};
    case TrackedPlayerProfile::standard:
        return {{"hwdec", kCopyBackDecoding}, {"demuxer-readahead-secs", QStringLiteral("20")}};
    }
    return {};
}

}  // namespace velmora
