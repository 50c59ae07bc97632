#include "data/player/skip_windows.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

bool nameHasAny(const QString &name, const QStringList &words)
{
    const QString lower = name.toLower();
    return std::any_of(words.cbegin(), words.cend(), [&lower](const QString &w) { return lower.contains(w); });
}

// The first chapter of the kind that holds the position, with its end; lastEnd ends the last chapter.
std::optional<qint64> windowEnd(const QList<Chapter> &chapters, qint64 positionMs, const QStringList &words,
                                qint64 lastEnd)
{
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        if (!nameHasAny(chapters[i].name, words))
            continue;
        const qint64 end = i + 1 < chapters.size() ? chapters[i + 1].startMs : lastEnd;
        if (positionMs >= chapters[i].startMs && positionMs < end - kWindowCloseMs)
            return end;
    }
    return std::nullopt;
}

}  // namespace

std::optional<qint64> activeIntroEndMs(const QList<Chapter> &chapters, qint64 positionMs)
{
    if (chapters.isEmpty() || positionMs > kIntroWindowEndMs)
        return std::nullopt;
    static const QStringList words{QStringLiteral("intro"), QStringLiteral("opening")};
    return windowEnd(chapters, positionMs, words, positionMs + 1);
}

std::optional<qint64> activeCreditsEndMs(const QList<Chapter> &chapters, qint64 positionMs, qint64 durationMs)
{
    if (chapters.isEmpty() || durationMs <= 0 || positionMs < durationMs - kCreditsWindowMs)
        return std::nullopt;
    static const QStringList words{QStringLiteral("credit"), QStringLiteral("outro"), QStringLiteral("end card")};
    return windowEnd(chapters, positionMs, words, durationMs);
}

int upNextSeconds(qint64 remainingMs)
{
    const double seconds = std::clamp(double(remainingMs) / 1000.0, 0.0, 99.0);
    return int(std::ceil(seconds));
}

double upNextRingFill(int seconds)
{
    return std::clamp(double(seconds) / kUpNextRingSeconds, 0.0, 1.0);
}

bool upNextAutoPlayDue(qint64 creditsEndMs, qint64 positionMs, bool ended)
{
    return ended || creditsEndMs - positionMs <= kWindowCloseMs;
}

}  // namespace velmora
