#pragma once

// What the player shows when its stream cannot start or stops: a card over a scrim that dims the last
// picture, with the channel's name, the reason in words, Retry and Back.

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmora {

class FailureCard : public QWidget
{
    Q_OBJECT
public:
    explicit FailureCard(QWidget *parent = nullptr);

    void setFailure(const QString &name, const QString &reason);
    [[nodiscard]] QString nameText() const;
    [[nodiscard]] QString reasonText() const;
    [[nodiscard]] QPushButton *retryButton() const { return m_retry; }
    [[nodiscard]] QPushButton *backButton() const { return m_back; }

Q_SIGNALS:
    void retryPressed();
    void backPressed();

private:
    QLabel *m_name;
    QLabel *m_reason;
    QPushButton *m_retry;
    QPushButton *m_back;
};

}  // namespace velmora
