#pragma once

// Puts this computer's clock on another zone for as long as it lives, then back. Local times read the zone
// afresh after tzset, so a test may move between zones within one process.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace velmora::test {

class ComputerZone
{
public:
    explicit ComputerZone(const QByteArray &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ComputerZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ComputerZone(const ComputerZone &) = delete;
    ComputerZone &operator=(const ComputerZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

}  // namespace velmora::test
