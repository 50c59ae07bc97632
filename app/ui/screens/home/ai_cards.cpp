/*
 * Shows a short AI text in a widget that stays hidden until an answer arrives. The base view holds
 * back a question until both a question and a configured repository are there, whichever comes
 * first, then sends it once and shows the result. The two cards only build their layout around the
 * base's label and turn their inputs into a question.
 */
#include "ui/screens/home/ai_cards.h"

#include "data/ai/ai_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/hub_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

QLabel *sparkleLabel(const char *name, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(lineIcon(LineGlyph::sparkle, QColor::fromRgba(kAccentColor)).pixmap(size, size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

AiAnswerView::AiAnswerView(ProviderContainer &container, const QString &textName, QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_watch(container)
{
    m_text->setObjectName(textName);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    hide();
    // The question may have been offered before the repository was ready, so each change tries
    // again. Without a value the repository is dropped and nothing can be sent.
    m_watch(aiRepoProvider, [this](const AsyncValue<std::shared_ptr<AiRepo>> &repo) {
        const std::shared_ptr<AiRepo> *value = repo.valueOrNull();
        m_repo = value ? *value : nullptr;
        askIfOpen();
    });
}

// Until something is sent, a newer question replaces the one waiting; afterwards further offers
// are ignored.
void AiAnswerView::offer(Ask ask)
{
    if (!m_asked)
        m_pending = std::move(ask);
    askIfOpen();
}

void AiAnswerView::askIfOpen()
{
    if (m_asked || !m_pending || !m_repo)
        return;
    const AiSettings &settings = m_repo->settings();
    // The question stays pending here, so it can still go out when a later repository has the
    // settings for it.
    if (!settings.configured() || !settings.enableText)
        return;
    // The flag stays set even when the request fails or the answer is blank, so there is no second
    // try. The exchange leaves m_pending empty.
    m_asked = true;
    m_watch.runQuietly(run(this, std::exchange(m_pending, {}), m_repo));
}

void AiAnswerView::showAnswer(const QString &text)
{
    m_text->setText(text);
    show();
}

QCoro::Task<> AiAnswerView::run(QPointer<AiAnswerView> self, Ask ask, std::shared_ptr<AiRepo> repo)
{
    // The repository stays alive here for as long as its request runs.
    const std::optional<QString> answer = co_await ask(repo);
    // The view may have been destroyed during the wait, so it is tested before use. A blank answer
    // is treated like none, and the view stays hidden.
    if (!self || !answer || answer->trimmed().isEmpty())
        co_return;
    self->m_answer = answer;
    self->showAnswer(*answer);
}

AiTonightCard::AiTonightCard(ProviderContainer &container, QWidget *parent)
    : AiAnswerView(container, QStringLiteral("aiTonightText"), parent)
{
    setObjectName(QStringLiteral("aiTonightCard"));
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space4, space3, space4, space3);
    row->setSpacing(space3);
    auto *box = sparkleLabel("aiTonightGlyph", iconSize, this);
    box->setFixedSize(hub_look::sparkleBox, hub_look::sparkleBox);
    row->addWidget(box, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(space1);
    auto *label = new QLabel(QStringLiteral("Tonight's pick"), this);
    label->setObjectName(QStringLiteral("aiTonightLabel"));
    column->addWidget(label);
    column->addWidget(answerLabel());
    row->addLayout(column, 1);
}

void AiTonightCard::setInputs(const std::optional<TonightInputs> &inputs)
{
    if (!inputs)
        return;
    // The inputs are copied into the question, because it may be sent long after this call has
    // returned.
    offer([inputs = *inputs](std::shared_ptr<AiRepo> repo) {
        return repo->tonightPitch(inputs.continueTitles, inputs.libraryTitles);
    });
}

AiBlurb::AiBlurb(ProviderContainer &container, QWidget *parent)
    : AiAnswerView(container, QStringLiteral("aiBlurbText"), parent)
{
    setObjectName(QStringLiteral("aiBlurb"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, space1);
    row->setSpacing(space2);
    row->addWidget(sparkleLabel("aiBlurbGlyph", iconInField, this), 0, Qt::AlignTop);
    QLabel *text = answerLabel();
    // Two lines at most: the label's height holds two, the rest is cut.
    text->setMaximumHeight(2 * text->fontMetrics().lineSpacing() + space1);
    row->addWidget(text, 1);
}

void AiBlurb::setInputs(const std::optional<BlurbInputs> &inputs)
{
    if (!inputs)
        return;
    offer([inputs = *inputs](std::shared_ptr<AiRepo> repo) { return repo->blurb(inputs.reason, inputs.title); });
}

// The tooltip is set before the base shows the view.
void AiBlurb::showAnswer(const QString &text)
{
    answerLabel()->setToolTip(text);
    AiAnswerView::showAnswer(text);
}

}  // namespace velmora
