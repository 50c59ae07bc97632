#include "data/guide/xmltv_parser.h"

#include <QtConcurrent/QtConcurrentRun>

namespace velmora {

QFuture<EpgIndex> parseXmltvInBackground(QByteArray feed)
{
    return QtConcurrent::run([feed = std::move(feed)] { return parseXmltv(feed); });
}

}  // namespace velmora
