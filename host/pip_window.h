#pragma once

// The floating picture-in-picture window: always on top, outside the main window, holding one native
// surface the host's player draws into. Closing it is the user ending picture-in-picture.

#include <QPointer>
#include <QWidget>

namespace velmora::host {

class PipWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PipWindow(QWidget *nearWindow);

    // The native window id of the drawing surface (creates it).
    [[nodiscard]] quint64 surfaceId();
    // Shows it in the bottom-right corner of the screen nearWindow is on.
    void present();

Q_SIGNALS:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_surface;
    QPointer<QWidget> m_nearWindow;
};

}  // namespace velmora::host
