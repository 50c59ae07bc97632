/*
 * Builds the full-window PIN lock and turns a right entry into an unlock. The constructor lays out
 * the form, hands field, button and error line to PinTries, and wraps the form in a StateView
 * bound to the PIN controller. Once that controller loads, it becomes the lock PinTries checks
 * against. The button and Enter both lead to submit(), which asks PinTries for the verdict and
 * calls unlock() on pinUnlockProvider when it is right.
 */
#include "ui/screens/profiles/pin_screen.h"

#include "data/profiles/pin_controller.h"
#include "ui/router/router.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/screens/profiles/pin_dialogs.h"
#include "ui/screens/profiles/pin_tries.h"
#include "ui/widgets/form_state.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/state_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace velmora {

PinScreen::PinScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_field(new QLineEdit)
    , m_error(FormState::makeErrorLine())
    , m_unlock(new QPushButton(QStringLiteral("Unlock")))
{
    setObjectName(QStringLiteral("PinScreen"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QWidget;
    auto *centred = new QVBoxLayout(form);
    auto *column = new QWidget(form);
    column->setMaximumWidth(tokens::columnNarrow);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(tokens::space3);
    // A drawn glyph in the accent: the emoji lock came out yellow and differed between systems.
    auto *icon = new LineIconLabel(LineGlyph::lock, tokens::textHeroIcon,
                                   [](const QWidget *w) { return windowThemeOf(w).accent; }, column);
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("Enter PIN"), column);
    title->setAlignment(Qt::AlignCenter);
    setTextRole(title, TextRole::Title);
    // Created without a parent in the initialiser list, so it is given one here; the column then
    // owns it.
    m_field->setParent(column);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setObjectName(QStringLiteral("pinField"));
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    // Digits only, any length: other characters never reach the field.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_field));
    m_error->setParent(column);
    m_error->setAlignment(Qt::AlignCenter);
    m_unlock->setParent(column);
    m_unlock->setObjectName(QStringLiteral("unlockButton"));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    QLabel *rule = pinRuleLabel(column);
    rule->setAlignment(Qt::AlignCenter);
    layout->addWidget(rule);
    layout->addWidget(m_field);
    layout->addWidget(m_error);
    layout->addWidget(m_unlock);
    // Equal stretches above and below keep the column in the vertical middle at any window height.
    centred->addStretch();
    centred->addWidget(column, 0, Qt::AlignHCenter);
    centred->addStretch();
    // Has to exist before bind() below, whose callback passes the controller to m_tries.
    m_tries = new PinTries(m_field, m_unlock, m_error, this);
    m_state = new StateView(form, StateView::Skeleton::None, {}, this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_state);
    connect(m_unlock, &QPushButton::clicked, this, &PinScreen::submit);
    connect(m_field, &QLineEdit::returnPressed, this, &PinScreen::submit);
    // Keep the controller alive and loading while the lock is shown.
    m_state->bind(m_watch, pinControllerProvider, [this](const std::shared_ptr<PinController> &pins) {
        m_tries->setLock(pins);
        focusIfTopRoute(m_field);
    });
}

// Holds the wrong-PIN text or the running countdown, and is empty once a wait has ended.
QString PinScreen::errorText() const
{
    return m_error->text();
}

// A submit can come before the bound callback has delivered the controller, so its current value
// is read here as well. If there is still none, PinTries::submit() returns false and the screen
// stays locked.
void PinScreen::submit()
{
    // Until the controller is there, nothing is compared.
    if (!m_tries->hasLock()) {
        const AsyncValue<std::shared_ptr<PinController>> controller = m_watch.value(pinControllerProvider);
        if (const auto *pins = controller.valueOrNull())
            m_tries->setLock(*pins);
    }
    if (m_tries->submit())
        m_watch.notifier(pinUnlockProvider)->unlock();
}

}  // namespace velmora
