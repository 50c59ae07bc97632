/*
 * Switches one area between three pages of a stacked layout: a loading placeholder, an error text
 * with a Retry button, and the caller's content. Each show function records the status and then
 * brings its page forward, and the constructor ends in the loading state.
 */
#include "ui/widgets/state_view.h"

#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/skeleton.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

QWidget *makeSkeleton(StateView::Skeleton kind)
{
    switch (kind) {
    case StateView::Skeleton::List: return new SkeletonList;
    case StateView::Skeleton::Grid: return new SkeletonGrid;
    case StateView::Skeleton::Hero: return new SkeletonHero;
    case StateView::Skeleton::None: break;
    case StateView::Skeleton::Spinner: {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addWidget(new Spinner(tokens::pageSpinner, box), 0, Qt::AlignCenter);
        return box;
    }
    }
    // None gets an empty page, so that m_loading is never null and loading always has a page to
    // switch to.
    return new QWidget;
}

}  // namespace

StateView::StateView(QWidget *content, Skeleton skeleton, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_loading(makeSkeleton(skeleton))
    , m_error(new QWidget)
    , m_errorText(plainLabel())
    , m_retry(new QPushButton(QStringLiteral("Retry")))
    , m_content(content)
{
    setObjectName(QStringLiteral("stateView"));
    m_loading->setObjectName(QStringLiteral("stateLoading"));
    m_error->setObjectName(QStringLiteral("stateError"));
    auto *column = new QVBoxLayout(m_error);
    column->setSpacing(tokens::space3);
    m_errorText->setObjectName(QStringLiteral("stateErrorText"));
    m_errorText->setParent(m_error);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_retry->setParent(m_error);
    column->addStretch();
    column->addWidget(m_errorText);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch();
    // Reads m_retryAction at the click, so setRetry can replace the callback without connecting
    // again.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_retryAction)
            m_retryAction();
    });
    // Comes after the button has its parent: making a parentless button visible would open it as a
    // window of its own.
    setRetry(std::move(retry));
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    if (content)
        m_stack->addWidget(content);
    showLoading();
}

void StateView::setRetry(std::function<void()> retry)
{
    m_retryAction = std::move(retry);
    m_retry->setVisible(bool(m_retryAction));
}

void StateView::showLoading()
{
    m_status = AsyncStatus::Loading;
    m_stack->setCurrentWidget(m_loading);
}

void StateView::showError(const QString &message)
{
    m_status = AsyncStatus::Error;
    m_errorText->setText(m_errorPrefix + message);
    // Asked before the switch, since hiding the old page can change which child holds the focus.
    const bool hadFocus = focusWidget() != nullptr;
    m_stack->setCurrentWidget(m_error);
    // isVisibleTo leaves out a Retry button hidden for want of a callback, yet still holds when
    // the view's own parents are not shown.
    if (hadFocus && m_retry->isVisibleTo(this))
        m_retry->setFocus();
}

void StateView::showContent()
{
    m_status = AsyncStatus::Data;
    // With no content, or content destroyed elsewhere, the status still becomes Data but the
    // current page stays.
    if (m_content)
        m_stack->setCurrentWidget(m_content);
}

QString StateView::errorText() const
{
    // The label keeps its last failure after a later load, so the status decides whether that text
    // still counts. It includes the prefix.
    return m_status == AsyncStatus::Error ? m_errorText->text() : QString();
}

}  // namespace velmora
