#pragma once

// What the mini window shows over its last picture when its stream cannot start, stops or ends early: the
// reason in words, Retry and Close.

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmora {

class MiniFailure : public QWidget
{
    Q_OBJECT
public:
    explicit MiniFailure(QWidget *parent = nullptr);

    void setReason(const QString &reason);
    [[nodiscard]] QString reasonText() const;
    [[nodiscard]] QPushButton *retryButton() const { return m_retry; }
    [[nodiscard]] QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void retryPressed();
    void closePressed();

private:
    QLabel *m_reason;
    QPushButton *m_retry;
    QPushButton *m_close;
};

}  // namespace velmora
