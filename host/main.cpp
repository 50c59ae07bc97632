#include "app_entry.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmorane"));
    QApplication::setOrganizationName(QStringLiteral("Velmorane"));
    // Qt takes the numeric locale from the environment; libmpv refuses to start under anything but "C".
    std::setlocale(LC_NUMERIC, "C");
    return velmora_app_run();
}
