/*
 * Lays a fixed-width card in the middle of a widget that fills the space around it. setFailure
 * changes the two texts, and the buttons are passed on as signals, so retrying, leaving and hiding
 * the card are up to whoever listens.
 */
#include "ui/screens/player/failure_card.h"

#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

FailureCard::FailureCard(QWidget *parent)
    : QWidget(parent)
    , m_name(plainLabel())
    , m_reason(plainLabel())
    , m_retry(new QPushButton(QStringLiteral("Retry")))
    , m_back(new QPushButton(QStringLiteral("Back")))
{
    setObjectName(QStringLiteral("playerFailure"));
    // Both this outer widget and the card are plain QWidgets, which paint a style sheet background
    // only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("playerFailureCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // A fixed width lets the wrapped reason take the height it needs.
    card->setFixedWidth(tokens::formWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(tokens::space6, tokens::space6, tokens::space6, tokens::space6);
    column->setSpacing(tokens::space3);
    m_name->setObjectName(QStringLiteral("playerFailureName"));
    // A long name wraps as the reason does, so it makes the card taller and not wider.
    m_name->setWordWrap(true);
    setTextRole(m_name, TextRole::Title);
    m_reason->setObjectName(QStringLiteral("playerFailureReason"));
    m_reason->setWordWrap(true);
    // The labels were made without a parent; adding them to the card's layout makes the card their
    // owner.
    column->addWidget(m_name);
    column->addWidget(m_reason);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(tokens::space2);
    // The leading stretch takes the spare width and pushes both buttons to the right edge.
    actions->addStretch();
    m_back->setObjectName(QStringLiteral("playerFailureBack"));
    m_retry->setObjectName(QStringLiteral("playerRetry"));
    m_retry->setDefault(true);
    actions->addWidget(m_back);
    actions->addWidget(m_retry);
    column->addLayout(actions);

    // Centred by stretches, not by alignment: an aligned item is asked its height for the whole row's width,
    // which leaves the wrapped reason and the buttons too little room.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(card);
    row->addStretch();
    auto *centre = new QVBoxLayout(this);
    centre->addStretch();
    centre->addLayout(row);
    centre->addStretch();
    // Neither click changes the card, which keeps its texts until the next setFailure.
    connect(m_retry, &QPushButton::clicked, this, &FailureCard::retryPressed);
    connect(m_back, &QPushButton::clicked, this, &FailureCard::backPressed);
}

void FailureCard::setFailure(const QString &name, const QString &reason)
{
    m_name->setText(name);
    m_reason->setText(reason);
}

QString FailureCard::nameText() const
{
    return m_name->text();
}

QString FailureCard::reasonText() const
{
    return m_reason->text();
}

}  // namespace velmora
