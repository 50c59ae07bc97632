#pragma once

// The account sign-in held by a record-API client: the token (empty when signed out) and the signed-in
// users record. It is valid while the token is a three-part JWT whose "exp" lies in the future; only a
// valid token is ever sent. Every save and clear emits changed(), which the sign-on logic listens to.

#include "platform/clock.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class AuthStore : public QObject
{
    Q_OBJECT
public:
    explicit AuthStore(std::shared_ptr<Clock> clock = Clock::system());

    [[nodiscard]] const QString &token() const { return m_token; }
    [[nodiscard]] const std::optional<QJsonObject> &record() const { return m_record; }
    [[nodiscard]] bool isValid() const;

    void save(const QString &token, const std::optional<QJsonObject> &record);
    void clear();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<Clock> m_clock;
    QString m_token;
    std::optional<QJsonObject> m_record;
};

}  // namespace velmora
