/*
 * Builds a centred column of spinner, title, text and three buttons, and switches its wording as
 * loading and the set of sources change. setState() passes its flags to emptyStateTexts and puts
 * the result into the labels, while the buttons stay the same in every state. Clicks are passed on
 * as signals, so the owner decides where they lead. Each time the widget is shown, it asks for
 * focus on the sign-in button.
 */
#include "ui/screens/tv/tv_empty_state.h"

#include "ui/router/router.h"
#include "ui/screens/tv/tv_button.h"
#include "ui/screens/tv/tv_hub_derivations.h"
#include "ui/theme/theme_tokens.h"
#include "ui/theme/tv_look.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

using namespace tv_look;

TvEmptyState::TvEmptyState(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new Spinner(tokens::pageSpinner, this))
    , m_title(plainLabel({}, this))
    , m_text(plainLabel({}, this))
    , m_signIn(new TvButton(TvButton::Look::filled, LineGlyph::qrCode, QStringLiteral("Sign in with phone"), this))
{
    setObjectName(QStringLiteral("tvEmptyState"));
    setMaximumWidth(emptyMaxWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(pageMarginX, tokens::space8, pageMarginX, tokens::space8);
    column->setSpacing(tokens::space3);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_title->setObjectName(QStringLiteral("tvEmptyTitle"));
    m_text->setObjectName(QStringLiteral("tvEmptyText"));
    for (QLabel *label : {m_title, m_text}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    auto *settings = new TvButton(TvButton::Look::outlined, LineGlyph::gear, QStringLiteral("Settings"), this);
    auto *providers = new TvButton(TvButton::Look::outlined, LineGlyph::server, QStringLiteral("Providers"), this);
    m_signIn->setObjectName(QStringLiteral("tvEmptySignIn"));
    settings->setObjectName(QStringLiteral("tvEmptySettings"));
    providers->setObjectName(QStringLiteral("tvEmptyProviders"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(tokens::space3);
    buttons->addStretch();
    for (TvButton *button : {m_signIn, settings, providers})
        buttons->addWidget(button);
    buttons->addStretch();
    column->addSpacing(tokens::space3);
    column->addLayout(buttons);
    // Tab order follows the visual order from left to right: sign in, settings, providers.
    setTabOrder(m_signIn, settings);
    setTabOrder(settings, providers);
    connect(m_signIn, &QAbstractButton::clicked, this, &TvEmptyState::signInChosen);
    connect(settings, &QAbstractButton::clicked, this, &TvEmptyState::settingsChosen);
    connect(providers, &QAbstractButton::clicked, this, &TvEmptyState::providersChosen);
    // Begins in the loading state, so the labels have text before the owner first calls
    // setState().
    setState(true, false, false);
}

// Only the spinner depends on loading alone. The texts weigh all three flags, and loading wins
// there: with loading and hasSources both true, the loading texts appear beside the spinner.
void TvEmptyState::setState(bool loading, bool hasSources, bool hasLiveSource)
{
    const TvEmptyTexts texts = emptyStateTexts(loading, hasSources, hasLiveSource);
    m_spinner->setVisible(loading);
    m_title->setText(texts.title);
    m_text->setText(texts.text);
}

QString TvEmptyState::title() const
{
    return m_title->text();
}

QString TvEmptyState::text() const
{
    return m_text->text();
}

void TvEmptyState::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once the layout has placed it, so a page still covered by another keeps its focus.
    QTimer::singleShot(0, m_signIn, [button = m_signIn] {
        // The widget may have been hidden again between the show event and this deferred call, so
        // visibility is tested now. The button is also the timer's context object, which drops the
        // call if the button is destroyed first.
        if (button->isVisible())
            focusIfTopRoute(button);
    });
}

}  // namespace velmora
