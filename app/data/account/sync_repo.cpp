#include "data/account/sync_repo.h"

namespace velmora {

QCoro::Task<> SyncRepo::signIn(QString email, QString password)
{
    auto connection = m_connection;
    if (!connection)
        throw ProgrammingError(QStringLiteral("Signing in needs an account connection"));
    co_await connection->signIn(email, password);
}

QCoro::Task<> SyncRepo::signOut()
{
    auto connection = m_connection;
    if (connection)
        co_await connection->signOut();
}

QCoro::Task<> SyncRepo::persistAuth()
{
    auto connection = m_connection;
    if (connection)
        co_await connection->persistAuth();
}

QCoro::Task<> SyncRepo::clearPersistedAuth()
{
    auto connection = m_connection;
    if (connection)
        co_await connection->clearPersistedAuth();
}

}  // namespace velmora
