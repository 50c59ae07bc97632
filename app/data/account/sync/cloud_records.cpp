#include "data/account/sync/cloud_records.h"

#include <QJsonDocument>

namespace velmora::cloud {

std::optional<QJsonObject> dataObject(const QJsonValue &data)
{
    if (data.isObject())
        return data.toObject();
    if (data.isString()) {
        const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8());
        if (doc.isObject())
            return doc.object();
    }
    return std::nullopt;
}

}  // namespace velmora::cloud
