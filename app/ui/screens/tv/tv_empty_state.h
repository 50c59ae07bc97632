#pragma once

// What the hub shows when it has no rail (`_TvEmptyState`): a spinner while loading, a title and a line
// chosen by emptyStateTexts, and "Sign in with phone" (focused when it appears), "Settings" and "Providers".

#include <QWidget>

class QLabel;

namespace velmora {

class Spinner;
class TvButton;

class TvEmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit TvEmptyState(QWidget *parent = nullptr);

    void setState(bool loading, bool hasSources, bool hasLiveSource);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString text() const;
    [[nodiscard]] TvButton *signInButton() const { return m_signIn; }

Q_SIGNALS:
    void signInChosen();
    void settingsChosen();
    void providersChosen();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Spinner *m_spinner;
    QLabel *m_title;
    QLabel *m_text;
    TvButton *m_signIn;
};

}  // namespace velmora
