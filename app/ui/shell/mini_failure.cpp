/*
 * Stacks a wrapping reason above Close and Retry and passes the two clicks on as signals, leaving
 * their meaning to the owner. It keeps no playback state, and the reason stays until setReason()
 * replaces it.
 */
#include "ui/shell/mini_failure.h"

#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

MiniFailure::MiniFailure(QWidget *parent)
    : QWidget(parent)
    , m_reason(plainLabel())
    , m_retry(new QPushButton(QStringLiteral("Retry")))
    , m_close(new QPushButton(QStringLiteral("Close")))
{
    setObjectName(QStringLiteral("miniFailure"));
    // A style sheet background is not painted on a plain QWidget subclass without this.
    setAttribute(Qt::WA_StyledBackground);
    m_reason->setObjectName(QStringLiteral("miniFailureReason"));
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignCenter);
    m_retry->setObjectName(QStringLiteral("miniRetry"));
    m_retry->setDefault(true);
    m_close->setObjectName(QStringLiteral("miniFailureClose"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens::space4, tokens::space3, tokens::space4, tokens::space3);
    column->setSpacing(tokens::space3);
    column->addStretch();
    column->addWidget(m_reason);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(tokens::space2);
    actions->addStretch();
    actions->addWidget(m_close);
    actions->addWidget(m_retry);
    actions->addStretch();
    // The buttons have no parent until the row joins the installed layout, which makes this widget
    // their owner.
    column->addLayout(actions);
    // With the stretch at the top, this holds the group in the middle at any height.
    column->addStretch();
    connect(m_retry, &QPushButton::clicked, this, &MiniFailure::retryPressed);
    connect(m_close, &QPushButton::clicked, this, &MiniFailure::closePressed);
}

void MiniFailure::setReason(const QString &reason)
{
    m_reason->setText(reason);
}

QString MiniFailure::reasonText() const
{
    return m_reason->text();
}

}  // namespace velmora
