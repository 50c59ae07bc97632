// Any bytes as the account server's update manifest: a manifest that only ever offers an https download
// with a positive size when it gives one, or a failure (malformed JSON, a manifest refused), nothing else.

#include "data/update/update_manifest.h"
#include "platform/errors.h"
#include "platform/json_values.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace velmora;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QJsonDocument document = parseJson(body);
        if (!document.isObject())
            return 0;
        const UpdateManifest manifest = UpdateManifest::fromJson(document.object());
        if (QUrl(manifest.url).scheme() != QLatin1String("https"))
            std::abort();
        if (manifest.sizeBytes && *manifest.sizeBytes < 1)
            std::abort();
        if (manifest.sha256 && manifest.sha256->size() != 64)
            std::abort();
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    return 0;
}
