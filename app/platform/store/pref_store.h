#pragma once

// The preference store: typed entries under the documented keys. Two backends: the system's settings
// (SettingsPrefStore) and memory (MemoryPrefStore, for tests). One instance is shared by every user, so
// it is handed out as a std::shared_ptr.
//
// Typed reads take what the backend holds: the settings file keeps every value as text, so an integer
// written as 5 reads back as the text "5" too. A value that does not read as the asked type is a
// ProgrammingError.
//
// JSON entries are stored as compact JSON text, records with their keys in their own order (JsonOrder).

#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace velmora {

// The shape a JSON entry must have.
enum class JsonShape { Object, Array };

// What an entry of the wrong shape raises: a ProgrammingError by default, or an Exception for callers that
// treat it like malformed text (retried, and a failure a user may fix by hand).
enum class ShapeFailure { Programming, Malformed };

class PrefStore
{
public:
    virtual ~PrefStore() = default;

    [[nodiscard]] bool contains(const QString &key) const { return read(key).has_value(); }
    [[nodiscard]] std::optional<QString> getString(const QString &key) const;
    [[nodiscard]] std::optional<qint64> getInt(const QString &key) const;
    [[nodiscard]] std::optional<double> getDouble(const QString &key) const;
    [[nodiscard]] std::optional<bool> getBool(const QString &key) const;

    // Non-empty text as JSON of the shape; absent or empty text gives none. Malformed text is an Exception
    // naming the key.
    [[nodiscard]] std::optional<QJsonDocument> getJson(const QString &key, JsonShape shape,
                                                       ShapeFailure failure = ShapeFailure::Programming) const;

    // An entry of the application's own making read leniently: absent, malformed or of another shape gives
    // an empty object, for entries whose loss is harmless (counters, queues that are let go).
    [[nodiscard]] QJsonObject getObjectOrEmpty(const QString &key) const;

    void setString(const QString &key, const QString &value) { write(key, value); }
    void setJson(const QString &key, const QJsonObject &value, const JsonOrder &order = {})
    {
        setJson(key, QJsonValue(value), order);
    }
    void setJson(const QString &key, const QJsonArray &value, const JsonOrder &order = {})
    {
        setJson(key, QJsonValue(value), order);
    }
    void setJson(const QString &key, const QJsonValue &value, const JsonOrder &order);
    void setInt(const QString &key, qint64 value) { write(key, value); }
    void setDouble(const QString &key, double value) { write(key, value); }
    void setBool(const QString &key, bool value) { write(key, value); }
    void remove(const QString &key) { erase(key); }

    // Every key that begins with prefix, sorted.
    [[nodiscard]] QStringList keys(const QString &prefix = {}) const;

    // Writes pending changes to permanent storage now, so they outlive the process however it ends. Cheap
    // when nothing waits: the writes since the last sync share it. Every store operation ends with one.
    virtual void sync() {}

protected:
    [[nodiscard]] virtual std::optional<QVariant> read(const QString &key) const = 0;
    virtual void write(const QString &key, const QVariant &value) = 0;
    virtual void erase(const QString &key) = 0;
    [[nodiscard]] virtual QStringList allKeys() const = 0;
};

}  // namespace velmora
