#include "velmora_app.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

extern "C" int velmora_app_run()
{
    auto *window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Velmorane"));
    window->setCentralWidget(new QWidget(window));
    window->resize(1280, 800);
    window->show();
    return QApplication::exec();
}
