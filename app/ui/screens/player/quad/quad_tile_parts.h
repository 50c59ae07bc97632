#pragma once

// What a multi-view tile draws over its video: the bar along the bottom (logo, name, group in the big
// tile, the speaker) and the failure cover with its message and "Retry".

#include "data/channel.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace velmora {

class ImageLoader;
class ImageView;

class QuadTileChrome : public QWidget
{
    Q_OBJECT
public:
    explicit QuadTileChrome(std::shared_ptr<ImageLoader> images, QWidget *parent = nullptr);

    void show(const Channel &channel, bool active, bool large);
    [[nodiscard]] QString nameText() const;
    [[nodiscard]] bool isGroupShown() const;
    [[nodiscard]] bool isSoundOn() const { return m_soundOn; }

private:
    ImageView *m_logo;
    QLabel *m_name;
    QLabel *m_group;
    QLabel *m_speaker;
    bool m_soundOn = false;
    bool m_logoFailed = false;
};

class QuadTileFailure : public QWidget
{
    Q_OBJECT
public:
    explicit QuadTileFailure(QWidget *parent = nullptr);

    void setMessage(const QString &message);
    [[nodiscard]] QString message() const;
    [[nodiscard]] QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
    QPushButton *m_retry;
};

}  // namespace velmora
