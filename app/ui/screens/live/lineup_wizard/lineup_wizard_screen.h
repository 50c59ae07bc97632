#pragma once

// The channel line-up wizard of one live source: noise, categories, languages, quality floor and an
// optional AI refine step, then one saved ChannelPrefs record plus the refine step's favourites. Nothing is
// written before "Apply lineup"; Cancel and Escape close it untouched.

#include "data/channel.h"
#include "data/sources/iptv_provider.h"
#include "platform/state/watch.h"
#include "ui/screens/live/lineup_wizard/lineup_rules.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace velmora {

class StepChips;
class StepCleanup;
class StepRefine;

class LineupWizardScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSteps = 5;

    LineupWizardScreen(ProviderContainer &container, LineUp channels, IptvProviderPtr provider,
                       QWidget *parent = nullptr);

    void goToStep(int step);
    void next();
    void back();
    void skipToEnd();
    void apply();
    void cancel();
    // Runs the refine search unless one is running or the query is blank.
    void runRefine();

    [[nodiscard]] int step() const { return m_step; }
    [[nodiscard]] const LineupChoices &choices() const { return m_choices; }
    [[nodiscard]] int liveCount() const;
    [[nodiscard]] const QList<Pick> &picks() const { return m_picks; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QLabel *countLabel() const { return m_count; }
    [[nodiscard]] StepCleanup *cleanupStep() const { return m_cleanup; }
    [[nodiscard]] StepChips *categoriesStep() const { return m_categoriesView; }
    [[nodiscard]] StepChips *languagesStep() const { return m_languagesView; }
    [[nodiscard]] StepChips *qualityStep() const { return m_qualityView; }
    [[nodiscard]] StepRefine *refineStep() const { return m_refine; }
    [[nodiscard]] QPushButton *mainButton() const { return m_main; }
    [[nodiscard]] QPushButton *backButton() const { return m_back; }
    [[nodiscard]] QPushButton *skipButton() const { return m_skip; }

Q_SIGNALS:
    void closed();

private:
    [[nodiscard]] QWidget *buildBar();
    void buildSteps();
    void buildCategoryStep();
    void buildLanguageStep();
    void buildQualityStep();
    [[nodiscard]] QWidget *buildButtons();
    void render();
    void close();
    [[nodiscard]] static QCoro::Task<> finish(QPointer<LineupWizardScreen> self);
    [[nodiscard]] static QCoro::Task<> refine(QPointer<LineupWizardScreen> self, QString query);
    void refineFailed(const QString &why);

    Watch m_watch;
    LineupTraits m_channels;
    IptvProviderPtr m_provider;

    int m_step = 0;
    LineupChoices m_choices;
    bool m_busy = false;
    bool m_applying = false;
    std::optional<QString> m_error;
    QList<Pick> m_picks;

    QProgressBar *m_progress = nullptr;
    QLabel *m_stepLine = nullptr;
    QLabel *m_count = nullptr;
    QStackedWidget *m_stack = nullptr;
    StepCleanup *m_cleanup = nullptr;
    StepChips *m_categoriesView = nullptr;
    StepChips *m_languagesView = nullptr;
    StepChips *m_qualityView = nullptr;
    StepRefine *m_refine = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_skip = nullptr;
    QPushButton *m_main = nullptr;
};

// Shows the wizard over anchor's window, full size, and completes when it closes.
QCoro::Task<> showLineupWizard(QWidget *anchor, ProviderContainer &container, LineUp channels,
                               IptvProviderPtr provider);

}  // namespace velmora
