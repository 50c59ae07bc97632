#pragma once

// What a screen shows for an asynchronous provider: a skeleton in the shape of the content while it
// loads, the failure with a Retry button, or the content itself. The common case is one call:
//
//   m_state = new StateView(list, StateView::Skeleton::List);
//   m_state->bind(m_watch, channelsProvider, [this](const Channels &channels) { show(channels); });

#include "platform/state/async_value.h"
#include "platform/state/watch.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <type_traits>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace velmora {

class StateView : public QWidget
{
    Q_OBJECT
public:
    // Spinner: a centred spinner, for a page whose wait is short.
    enum class Skeleton { List, Grid, Hero, None, Spinner };

    // No retry callback: the error shows without a Retry button (bind gives it one).
    StateView(QWidget *content, Skeleton skeleton, std::function<void()> retry = {}, QWidget *parent = nullptr);

    // Shows provider's state through watch: its skeleton while it loads, a failure with "Retry" (which
    // builds the provider again), the content once there is a value, which goes to onData.
    template<typename H, typename F>
    void bind(Watch &watch, const H &provider, F onData)
    {
        ProviderContainer *container = &watch.container();
        // A definition lives for the program and is not copied; a family's member is a small value.
        if constexpr (std::is_copy_constructible_v<H>)
            setRetry([container, provider] { container->invalidate(provider); });
        else
            setRetry([container, definition = &provider] { container->invalidate(*definition); });
        watch(provider, [this, onData = std::move(onData)](const auto &value) {
            showValue(value);
            if (const auto *data = value.valueOrNull())
                onData(*data);
        });
    }
    void setRetry(std::function<void()> retry);

    template<typename T>
    void showValue(const AsyncValue<T> &value)
    {
        switch (value.status()) {
        case AsyncStatus::Loading:
            if (!m_keepContent || m_status != AsyncStatus::Data)
                showLoading();
            break;
        case AsyncStatus::Error: showError(value.errorWords(m_subject)); break;
        case AsyncStatus::Data: showContent(); break;
        }
    }
    void showLoading();
    void showError(const QString &message);
    void showContent();

    // A list that reloads after a change of its own (a removal) keeps showing the old content meanwhile.
    void keepContentWhileReloading() { m_keepContent = true; }

    // Put before the failure's text ("Could not load channels: ").
    void setErrorPrefix(const QString &prefix) { m_errorPrefix = prefix; }
    // What the watched provider fetches, so that its failure is said in those words ("the guide").
    void setFailureSubject(FailureSubject subject) { m_subject = std::move(subject); }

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
    FailureSubject m_subject;
    std::function<void()> m_retryAction;
    AsyncStatus m_status = AsyncStatus::Loading;
    bool m_keepContent = false;
};

}  // namespace velmora
