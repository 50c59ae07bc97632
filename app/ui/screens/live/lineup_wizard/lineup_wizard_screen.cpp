/*
 * Runs the wizard that narrows a provider's line-up: it holds the choices, shows one step at a
 * time and saves the result. A change in a step's view calls back into the screen, which updates
 * its own state and calls render(); render() then pushes the whole state out to the widgets again.
 * Saving and the similarity search run as coroutines that may outlast the widget, so they reach it
 * through a QPointer. Picks found by the search become favourites only when the line-up is
 * applied.
 */
#include "ui/screens/live/lineup_wizard/lineup_wizard_screen.h"

#include "data/ai/ai_repo.h"
#include "data/favorites/favorites_notifier.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/live/channel_taxonomy.h"
#include "platform/errors.h"
#include "platform/net/redact.h"
#include "ui/screens/live/lineup_wizard/lineup_steps.h"
#include "ui/screens/live/lineup_wizard/step_refine.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

// Chips carry text keys, so a quality travels as its enumerator number: fhd becomes "1". The
// toggle callback in buildQualityStep turns it back with toInt.
QString qualityKey(ChannelQuality q)
{
    return QString::number(int(q));
}

QSet<QString> qualityKeys(const QSet<ChannelQuality> &qualities)
{
    QSet<QString> keys;
    for (ChannelQuality q : qualities)
        keys.insert(qualityKey(q));
    return keys;
}

// The scroll area takes ownership of the page, which is why the step views are created without a
// parent. Being resizable, it fits the page to its own width, so wrapped labels reflow.
QWidget *scrolled(QWidget *page, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("wizardScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

void toggleIn(QSet<QString> &set, const QString &key, bool on)
{
    if (on)
        set.insert(key);
    else
        set.remove(key);
}

}  // namespace

// The provider must not be null, as its id is read at once. Categories and languages start from
// the saved record; the two switches and the qualities start from the LineupChoices defaults at
// each opening. render() has to come last, because it touches widgets that all the build methods
// create.
LineupWizardScreen::LineupWizardScreen(ProviderContainer &container, LineUp channels, IptvProviderPtr provider,
                                       QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_channels(std::move(channels))
    , m_provider(std::move(provider))
{
    setObjectName(QStringLiteral("LineupWizardScreen"));
    // The saved record as it stands now; its hidden lists are replaced, not read.
    const ChannelPrefs saved = m_watch.value(channelPrefsProvider(m_provider->id)).valueOr(ChannelPrefs{});
    m_choices.categories = saved.categories;
    m_choices.languages = saved.languages;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(buildBar());
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("wizardProgress"));
    // render() sets m_step + 1, so the first step already shows some progress and the last one
    // fills the bar.
    m_progress->setRange(0, kSteps);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);

    auto *stepRow = new QHBoxLayout;
    stepRow->setContentsMargins(space6, space3, space6, 0);
    m_stepLine = plainLabel({}, this);
    setTextRole(m_stepLine, TextRole::Secondary);
    m_count = plainLabel({}, this);
    m_count->setObjectName(QStringLiteral("wizardCount"));
    setTextRole(m_count, TextRole::Strong);
    stepRow->addWidget(m_stepLine, 1);
    stepRow->addWidget(m_count);
    layout->addLayout(stepRow);

    buildSteps();
    layout->addWidget(m_stack, 1);
    layout->addWidget(buildButtons());
    render();
}

QWidget *LineupWizardScreen::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("wizardBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(space6, space3, space4, space3);
    auto *title = plainLabel(QStringLiteral("Tidy ") + m_provider->name, bar);
    setTextRole(title, TextRole::Title);
    title->setObjectName(QStringLiteral("wizardTitle"));
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), bar);
    cancelButton->setObjectName(QStringLiteral("wizardTextButton"));
    cancelButton->setCursor(Qt::PointingHandCursor);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    barRow->addWidget(title, 1);
    barRow->addWidget(cancelButton);
    return bar;

}

// Counts cruft and adult channels over the whole line-up, whatever the choices are. A channel that
// is both adds to both numbers.
void LineupWizardScreen::buildSteps()
{
    int cruft = 0;
    int adult = 0;
    for (qsizetype i = 0; i < m_channels.size(); ++i) {
        cruft += m_channels.isCruft(i) ? 1 : 0;
        adult += m_channels.isAdult(i) ? 1 : 0;
    }

    m_stack = new QStackedWidget(this);
    m_cleanup = new StepCleanup(
        cruft, adult, [this](bool on) { m_choices.hideCruft = on; render(); },
        [this](bool on) { m_choices.hideAdult = on; render(); });

    buildCategoryStep();
    buildLanguageStep();
    buildQualityStep();
    m_refine = new StepRefine(LineUpIds(m_channels.channels(), LineUpIds::Repeated::last), [this] { runRefine(); });
    // This order is the step order: render() uses m_step directly as the stack index, so a page
    // added or moved here has to agree with kSteps and the meaning of each step.
    for (QWidget *page : {static_cast<QWidget *>(m_cleanup), static_cast<QWidget *>(m_categoriesView),
                          static_cast<QWidget *>(m_languagesView), static_cast<QWidget *>(m_qualityView),
                          static_cast<QWidget *>(m_refine)})
        m_stack->addWidget(scrolled(page, m_stack));
}

// The chip keys are category ids, the same values previewCount compares with each channel's
// category. Both actions replace the whole set, so "Select all" also drops "adult" if it was
// chosen before.
void LineupWizardScreen::buildCategoryStep()
{
    QList<ChipEntry> categories;
    QStringList notAdult;
    for (const CategoryCount &c : summarizeCategories(m_channels.channels())) {
        categories.append({c.category.id, c.category.label + QStringLiteral(" · ") + QString::number(c.count)});
        if (c.category.id != QLatin1String("adult"))
            notAdult << c.category.id;
    }
    m_categoriesView = new StepChips(
        QStringLiteral("What do you watch?"),
        QStringLiteral("Pick the categories you want. Leave all unchecked to see everything."), categories,
        {{QStringLiteral("Clear"), [this] { m_choices.categories.clear(); render(); }},
         {QStringLiteral("Select all (skip adult)"),
          [this, notAdult] { m_choices.categories = QSet<QString>(notAdult.begin(), notAdult.end()); render(); }}},
        {}, [this](const QString &key, bool on) { toggleIn(m_choices.categories, key, on); render(); });

}

// The keys are language codes, matched later against the codes detected for a channel's group.
// With no language found, the page shows the note in place of chips.
void LineupWizardScreen::buildLanguageStep()
{
    QList<ChipEntry> languages;
    for (const LanguageCount &l : summarizeLanguages(m_channels.channels()))
        languages.append({l.lang.code, l.lang.name + QStringLiteral(" · ") + QString::number(l.count)});
    m_languagesView = new StepChips(
        QStringLiteral("Which languages?"),
        QStringLiteral("Detected from channel group names. Leave all unchecked to keep every language."), languages, {},
        QStringLiteral("We couldn't detect any languages from this provider's groups. You can skip this step."),
        [this](const QString &key, bool on) { toggleIn(m_choices.languages, key, on); render(); });

}

void LineupWizardScreen::buildQualityStep()
{
    QHash<ChannelQuality, int> perQuality;
    for (qsizetype i = 0; i < m_channels.size(); ++i)
        ++perQuality[m_channels.quality(i)];
    QList<ChipEntry> qualities;
    // Walks the fixed list instead of the hash, whose order is not defined, so the chips run from
    // uhd down to unknown. Qualities that no channel has get no chip.
    for (ChannelQuality q : kAllQualities) {
        if (perQuality.value(q) > 0)
            qualities.append({qualityKey(q), qualityLabel(q) + QStringLiteral(" · ") + QString::number(perQuality.value(q))});
    }
    m_qualityView = new StepChips(
        QStringLiteral("Pick a quality floor"),
        QStringLiteral("Detected from each channel name. Leave all unchecked to keep every quality."), qualities,
        {{QStringLiteral("Clear"), [this] { m_choices.qualities.clear(); render(); }},
         {QStringLiteral("HD and above"),
          [this] {
              // Leaves out sd alone. unknown stays in, so channels without a quality mark in their
              // name are not hidden by this shortcut.
              m_choices.qualities = {ChannelQuality::uhd, ChannelQuality::fhd, ChannelQuality::hd, ChannelQuality::unknown};
              render();
          }}},
        {}, [this](const QString &key, bool on) {
            const auto q = ChannelQuality(key.toInt());
            if (on)
                m_choices.qualities.insert(q);
            else
                m_choices.qualities.remove(q);
            render();
        });

}

QWidget *LineupWizardScreen::buildButtons()
{
    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("wizardButtons"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(space6, space3, space6, space4);
    row->setSpacing(space2);
    m_back = new QPushButton(QStringLiteral("Back"), buttons);
    m_back->setObjectName(QStringLiteral("wizardTextButton"));
    m_skip = new QPushButton(QStringLiteral("Skip to end"), buttons);
    m_skip->setObjectName(QStringLiteral("wizardTextButton"));
    m_main = new QPushButton(buttons);
    m_main->setObjectName(QStringLiteral("wizardMain"));
    m_main->setDefault(true);
    for (QPushButton *b : {m_back, m_skip, m_main})
        b->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QPushButton::clicked, this, [this] { back(); });
    connect(m_skip, &QPushButton::clicked, this, [this] { skipToEnd(); });
    // m_step is read at the time of the click, so one connection serves both as "Next" and, on the
    // last step, as "Apply".
    connect(m_main, &QPushButton::clicked, this, [this] { m_step < kSteps - 1 ? next() : apply(); });
    row->addWidget(m_back);
    row->addStretch(1);
    row->addWidget(m_skip);
    row->addWidget(m_main);
    return buttons;

}

int LineupWizardScreen::liveCount() const
{
    return previewCount(m_channels, m_choices);
}

// The one place where state reaches the widgets; code that changes a choice, the step or the
// search state calls it afterwards. It can run inside a chip's or switch's toggle callback because
// those views block signals in present(). Each call recounts the visible channels over the whole
// line-up.
void LineupWizardScreen::render()
{
    m_progress->setValue(m_step + 1);
    m_stepLine->setText(QStringLiteral("Step %1 of %2").arg(m_step + 1).arg(kSteps));
    m_count->setText(QString::number(liveCount()) + QStringLiteral(" channels visible"));
    m_stack->setCurrentIndex(m_step);
    m_cleanup->present(m_choices.hideCruft, m_choices.hideAdult);
    m_categoriesView->present(m_choices.categories);
    m_languagesView->present(m_choices.languages);
    m_qualityView->present(qualityKeys(m_choices.qualities));
    m_refine->present(m_busy, m_error, m_picks);
    m_back->setVisible(m_step > 0);
    m_skip->setVisible(m_step < kSteps - 1);
    m_main->setText(m_step < kSteps - 1 ? QStringLiteral("Next  →") : QStringLiteral("✓  Apply lineup"));
    m_main->setEnabled(!m_applying);
}

// The clamp keeps the index valid, so next() on the last step and back() on the first stay where
// they are.
void LineupWizardScreen::goToStep(int step)
{
    m_step = std::clamp(step, 0, kSteps - 1);
    render();
}

void LineupWizardScreen::next()
{
    goToStep(m_step + 1);
}

void LineupWizardScreen::back()
{
    goToStep(m_step - 1);
}

void LineupWizardScreen::skipToEnd()
{
    goToStep(kSteps - 1);
}

void LineupWizardScreen::cancel()
{
    close();
}

// Listeners hear closed() before the sheet is dismissed. Outside a sheet, the signal is all that
// happens.
void LineupWizardScreen::close()
{
    Q_EMIT closed();
    if (BottomSheet *sheet = BottomSheet::of(this))
        sheet->dismiss();
}

// m_applying blocks a second save while one is running, and render() shows that by disabling the
// main button. A failure clears the flag again so the user can retry; success closes the wizard
// and leaves it set.
void LineupWizardScreen::apply()
{
    if (m_applying)
        return;
    m_applying = true;
    render();
    QPointer<LineupWizardScreen> self(this);
    m_watch.run(finish(self), [self](const QString &why) {
        if (!self)
            return;
        self->m_applying = false;
        self->render();
        showSnackBar(self, QStringLiteral("Apply lineup failed: ") + redact(why));
    });
}

// The preferences, the picks and the container are fetched before the first co_await, because self
// may be null after any later one. From there on the widget is touched only behind the check at
// the end.
QCoro::Task<> LineupWizardScreen::finish(QPointer<LineupWizardScreen> self)
{
    const ChannelPrefs prefs = lineupPrefs(self->m_channels, self->m_choices);
    const QList<Pick> picks = self->m_picks;
    ProviderContainer &container = self->m_watch.container();
    auto prefsNotifier = container.notifier(channelPrefsProvider(self->m_provider->id));
    // Preferences go first: if this throws, no favourite has been changed.
    co_await prefsNotifier->replace(prefs);
    if (!picks.isEmpty()) {
        auto favourites = container.notifier(favoritesProvider);
        for (const Pick &pick : picks) {
            // Read again before each toggle: a favourite that arrived meanwhile (a cloud pull) must stay.
            const QStringList current = container.read(favoritesProvider).valueOr(QStringList{});
            // toggle() flips, so calling it for a channel that is already a favourite would remove
            // it. The check also makes a retry after a partial failure skip the picks added the
            // first time.
            if (current.contains(pick.first))
                continue;
            co_await favourites->toggle(pick.first);
        }
    }
    if (self)
        self->close();
}

// One search at a time, and a blank query leaves the earlier picks alone.
void LineupWizardScreen::runRefine()
{
    if (m_busy)
        return;
    const QString query = m_refine->query()->toPlainText().trimmed();
    if (query.isEmpty())
        return;
    m_busy = true;
    m_error.reset();
    // Cleared before the search starts, so applying while it runs cannot add favourites from the
    // previous query.
    m_picks.clear();
    render();
    QPointer<LineupWizardScreen> self(this);
    m_watch.run(refine(self, query), [self](const QString &why) {
        if (self)
            self->refineFailed(why);
    });
}

// Clearing m_busy matters most here: while it is set, runRefine() returns at once and no new
// search can start.
void LineupWizardScreen::refineFailed(const QString &why)
{
    m_busy = false;
    m_error = redact(why);
    m_picks.clear();
    render();
}

// Scores channel names against the query text and keeps the best as picks. self is checked after
// the waits and before the next use of the widget, since the user may close the wizard meanwhile.
QCoro::Task<> LineupWizardScreen::refine(QPointer<LineupWizardScreen> self, QString query)
{
    ProviderContainer &container = self->m_watch.container();
    const std::shared_ptr<AiRepo> repo = co_await container.readAsync(aiRepoProvider);
    if (!self)
        co_return;
    // Ends as a normal return with a message, so it has to reset m_busy itself; the failure
    // handler in runRefine() is not involved.
    if (repo->settings().apiKey.trimmed().isEmpty() || !repo->settings().enableEmbeddings) {
        self->m_busy = false;
        self->m_error = QStringLiteral("Enable embeddings + add an OpenAI API key in Settings → AI.");
        self->render();
        co_return;
    }
    // names follows the order of candidates, so the vector at index i belongs to candidate i.
    // Reordering or filtering one list without the other would give scores to the wrong channels.
    const QList<Channel> candidates = refineCandidates(self->m_channels);
    QStringList names;
    for (const Channel &c : candidates)
        names << c.name;
    const std::optional<Embedding> wanted = co_await repo->embed(query);
    const QList<std::optional<Embedding>> vectors = co_await repo->embedBatch(names);
    if (!self)
        co_return;
    // The exception reaches the handler given to m_watch.run in runRefine(), which resets the busy
    // state and shows the text.
    if (!wanted)
        throw Exception(QStringLiteral("Embeddings unavailable."));
    QList<Pick> scored;
    // Bounded by both lists, in case fewer vectors than names come back. A name without a vector
    // is skipped, not scored as zero.
    for (qsizetype i = 0; i < candidates.size() && i < vectors.size(); ++i) {
        if (vectors.at(i))
            scored.append({candidates.at(i).id, AiRepo::cosine(*wanted, *vectors.at(i))});
    }
    self->m_picks = bestPicks(std::move(scored));
    self->m_busy = false;
    self->render();
}

// Opens the wizard at full height and resumes the caller once the sheet delivers its result.
// Clicks outside do not close it, since the choices live only in the wizard until they are
// applied.
QCoro::Task<> showLineupWizard(QWidget *anchor, ProviderContainer &container, LineUp channels,
                               IptvProviderPtr provider)
{
    auto *wizard = new LineupWizardScreen(container, std::move(channels), std::move(provider));
    BottomSheet *sheet = BottomSheet::open(anchor, wizard,
                                           {.heightFraction = 1.0, .maxHeightFraction = 1.0, .closeOnOutsideClick = false});
    co_await sheet->result();
}

}  // namespace velmora
