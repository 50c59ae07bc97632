#pragma once

// What a screen shows for an asynchronous provider: a skeleton in the shape of the content while it
// loads, the failure with a Retry button, or the content itself.
//
//   m_state = new StateView(list, StateView::Skeleton::List, [this] { m_watch.container().refresh(...); });
//   m_watch(channelsProvider, [this](const AsyncValue<Channels> &v) { m_state->showValue(v); if (v.hasValue()) ...; });

#include "platform/state/async_value.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace velmora {

class StateView : public QWidget
{
    Q_OBJECT
public:
    enum class Skeleton { List, Grid, Hero, None };

    // No retry callback: the error shows without a Retry button.
    StateView(QWidget *content, Skeleton skeleton, std::function<void()> retry = {}, QWidget *parent = nullptr);

    template<typename T>
    void showValue(const AsyncValue<T> &value)
    {
        switch (value.status()) {
        case AsyncStatus::Loading: showLoading(); break;
        case AsyncStatus::Error: showError(value.errorMessage()); break;
        case AsyncStatus::Data: showContent(); break;
        }
    }
    void showLoading();
    void showError(const QString &message);
    void showContent();

    // Put before the failure's text ("Could not load channels: ").
    void setErrorPrefix(const QString &prefix) { m_errorPrefix = prefix; }

    [[nodiscard]] AsyncStatus status() const { return m_status; }
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QPushButton *retryButton() const { return m_retry; }
    [[nodiscard]] QWidget *content() const { return m_content; }

private:
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_error;
    QLabel *m_errorText;
    QPushButton *m_retry;
    QPointer<QWidget> m_content;
    QString m_errorPrefix;
    AsyncStatus m_status = AsyncStatus::Loading;
};

}  // namespace velmora
