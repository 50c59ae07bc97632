#include "data/account/auth/auth_store.h"

#include "data/account/auth/auth_token.h"

namespace velmora {

AuthStore::AuthStore(std::shared_ptr<Clock> clock)
    : m_clock(clock ? std::move(clock) : Clock::system())
{
}

bool AuthStore::isValid() const
{
    return isTokenValid(m_token, *m_clock);
}

void AuthStore::save(const QString &token, const std::optional<QJsonObject> &record)
{
    m_token = token;
    m_record = record;
    Q_EMIT changed();
}

void AuthStore::clear()
{
    m_token.clear();
    m_record.reset();
    Q_EMIT changed();
}

}  // namespace velmora
