#pragma once

// Reading and keeping the account server's records: the lenient field readings every caller shares,
// and the form of the signed-in users record that may be persisted (it carries the library and live-TV
// passwords, which belong in the credential store only).

#include <QJsonObject>
#include <QString>

namespace velmora {

// A missing or null field reads as empty text; any other value as text.
[[nodiscard]] QString recordText(const QJsonObject &record, const QString &field);
// A missing field, or one that is neither a number nor numeric text, reads as 0.
[[nodiscard]] double recordNumber(const QJsonObject &record, const QString &field);
// Only the JSON true reads as true.
[[nodiscard]] bool recordBool(const QJsonObject &record, const QString &field);

// The record without every field whose name contains "pass" or "token" (in any letter case).
[[nodiscard]] QJsonObject withoutSecretFields(const QJsonObject &record);

}  // namespace velmora
