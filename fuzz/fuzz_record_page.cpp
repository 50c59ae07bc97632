// Any bytes as a page of the account server's record list: the page's records, each an object whose
// "data" field reads as an object or as nothing, or the malformed-JSON failure, nothing else.

#include "data/account/sync/cloud_records.h"
#include "data/account/records/record_page.h"
#include "platform/errors.h"
#include "platform/json_values.h"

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
        const RecordPage page = RecordPage::fromJson(document.object());
        if (page.items.size() > body.size())
            std::abort();
        for (const QJsonObject &record : page.items)
            (void)cloud::dataObject(record.value(QLatin1String("data")));
    } catch (const Exception &) {
    }
    return 0;
}
