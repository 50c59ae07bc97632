#pragma once

// The OpenSubtitles search sheet's content: a query field (filled with the item's name), a language menu
// and a search button; the last failure in red, a thin bar while searching, and the hits. When searches
// overlap, the answer to the latest one wins; a failure keeps the previous hits. Tapping a hit resolves its
// link and hands it to the pick callback; a failed pick says why in the panel's error line.

#include "data/subtitles/open_subtitles_repo.h"
#include "platform/state/watch.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace velmora {

class OpenSubtitlesPanel : public QWidget
{
    Q_OBJECT
public:
    using Pick = std::function<QCoro::Task<>(QString link)>;

    OpenSubtitlesPanel(ProviderContainer &container, const QString &query, Pick pick, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *queryField() const { return m_query; }
    [[nodiscard]] QComboBox *languageMenu() const { return m_language; }
    [[nodiscard]] QPushButton *searchButton() const { return m_searchButton; }
    [[nodiscard]] QListWidget *resultsList() const { return m_list; }
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] const QList<OpenSubtitlesResult> &results() const { return m_results; }
    [[nodiscard]] QString language() const;

    void startSearch();

Q_SIGNALS:
    // A search ended (with hits or a failure); for tests.
    void searchFinished();

private:
    [[nodiscard]] QCoro::Task<> search();
    [[nodiscard]] QCoro::Task<> pick(OpenSubtitlesResult result);
    void showError(const QString &message);
    void showResults();
    void setLoading(bool loading);

    Watch m_watch;
    Pick m_pick;
    QLineEdit *m_query;
    QComboBox *m_language;
    QPushButton *m_searchButton;
    QLabel *m_error;
    QProgressBar *m_progress;
    QListWidget *m_list;
    QList<OpenSubtitlesResult> m_results;
    bool m_loading = false;
    quint64 m_sequence = 0;
};

}  // namespace velmora
