#include "data/guide/xmltv_background.h"

#include "data/guide/xmltv_parser.h"

#include "platform/background.h"

namespace velmora {

QCoro::Task<EpgIndex> readXmltvInBackground(QByteArray feed)
{
    // Named: GCC 12 mishandles some temporaries inside a co_await expression.
    auto work = [feed = std::move(feed)] { return readXmltv(feed); };
    co_return co_await runInBackground("xmltv guide", std::move(work));
}

}  // namespace velmora
