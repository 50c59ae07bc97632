#pragma once

// The programme sheet: when a programme runs and whether it is live, past or to come, its rating and
// description, and what can be done with it (watch the channel, play or save the catch-up, favourite the
// channel). The live, past and catch-up decisions are taken once, when it opens.

#include "data/channel.h"
#include "data/guide/epg_programme.h"
#include "platform/state/watch.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class ImageLoader;

struct ProgrammeSheetInput
{
    Channel channel;
    EpgProgramme programme;
    bool live = false;
    bool past = false;
    std::optional<Channel> catchup;
    QString relStart;
};

struct ProgrammeSheetActions
{
    std::function<void()> watch;
    std::function<void()> catchup;  // unset without a catch-up channel
    std::function<void()> save;     // as catchup
};

class AiRepo;

class ProgrammeSheet : public QWidget
{
    Q_OBJECT
public:
    ProgrammeSheet(ProviderContainer &container, std::shared_ptr<ImageLoader> images, ProgrammeSheetInput input,
                   ProgrammeSheetActions actions, QWidget *parent = nullptr);

    // The pill texts, in order, and the action titles, in order (what the sheet shows).
    [[nodiscard]] QStringList pillTexts() const;
    [[nodiscard]] QStringList actionTitles() const;
    [[nodiscard]] QPushButton *action(const QString &title) const;
    [[nodiscard]] bool showsProgress() const;
    [[nodiscard]] QString blurb() const;

private:
    QWidget *makeHeader();
    QPushButton *addAction(const QString &icon, const QString &title, const QString &subtitle, bool highlighted,
                           std::function<void()> tap);
    void showFavorite(bool favorite);
    void updateProgress();
    [[nodiscard]] std::optional<double> programmeProgressFor() const;
    // Without a description, a synopsis from the AI service, asked for once per sheet.
    void showSynopsis(const std::shared_ptr<AiRepo> *repo);
    static QCoro::Task<> askSynopsis(QPointer<ProgrammeSheet> self, std::shared_ptr<AiRepo> repo);

    Watch m_watch;
    std::shared_ptr<ImageLoader> m_images;
    ProgrammeSheetInput m_input;
    QWidget *m_body = nullptr;
    QList<QLabel *> m_pills;
    QList<QPushButton *> m_actions;
    QProgressBar *m_progress = nullptr;
    QLabel *m_blurb = nullptr;
    bool m_synopsisRequested = false;
    std::optional<QString> m_synopsis;
    QPushButton *m_favorite = nullptr;
    QTimer m_progressTimer;
};

}  // namespace velmora
