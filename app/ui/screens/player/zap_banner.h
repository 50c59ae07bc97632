#pragma once

// The banner that names the channel for a moment after a zap: the name, the programme now on air (else
// the group, else "Live TV") and a live mark, near the top of the picture. It never takes a click.

#include "data/channel.h"

#include <QWidget>

class QLabel;

namespace velmora {

class ZapBanner : public QWidget
{
    Q_OBJECT
public:
    explicit ZapBanner(const Channel &channel, QWidget *parent = nullptr);

    void setNowTitle(const QString &title);
    [[nodiscard]] QString nameText() const;
    [[nodiscard]] QString detailText() const;

private:
    Channel m_channel;
    QWidget *m_panel;
    QLabel *m_name;
    QLabel *m_detail;
};

}  // namespace velmora
