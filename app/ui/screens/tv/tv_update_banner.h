#pragma once

// The update on offer, over the hub just below its top bar (`_TvUpdateBanner`): the words of
// updateBannerTexts, a progress bar while the download runs, "Update now" or "Retry" (focused when it
// appears) and "Later", which is disabled while downloading.

#include "platform/state/watch.h"
#include "ui/screens/tv/tv_hub_derivations.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace velmora {

class TvButton;

class TvUpdateBanner : public QWidget
{
    Q_OBJECT
public:
    explicit TvUpdateBanner(ProviderContainer &container, QWidget *parent = nullptr);

    [[nodiscard]] const TvUpdateBannerTexts &texts() const { return m_texts; }
    [[nodiscard]] TvButton *actionButton() const { return m_action; }
    [[nodiscard]] TvButton *laterButton() const { return m_later; }
    [[nodiscard]] QProgressBar *progressBar() const { return m_progress; }

private:
    void present(const TvUpdateBannerTexts &texts);

    Watch m_watch;
    TvUpdateBannerTexts m_texts;
    QLabel *m_title;
    QLabel *m_text;
    QProgressBar *m_progress;
    TvButton *m_action;
    TvButton *m_later;
};

}  // namespace velmora
