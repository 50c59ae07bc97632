/*
 * Searches OpenSubtitles and turns a chosen hit into a link for the owner's callback. Both jobs
 * are coroutines started through m_watch. search() turns its failures into words itself, while
 * pick() lets them out to the message callback given to run(); both end up in the same error line.
 * The panel can be deleted while either one waits, so they check a QPointer before touching
 * members again, and m_sequence tells the latest search from older ones.
 */
#include "ui/screens/player/open_subtitles_panel.h"

#include "platform/failure_text.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const FailureSubject kSubject{.item = QStringLiteral("subtitles"), .server = QStringLiteral("OpenSubtitles")};

constexpr int kResultsMaxHeight = 360;

}  // namespace

OpenSubtitlesPanel::OpenSubtitlesPanel(ProviderContainer &container, const QString &query, Pick onPick, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_pick(std::move(onPick))
    , m_query(new QLineEdit(query))
    , m_language(new QComboBox)
    , m_searchButton(new QPushButton(QStringLiteral("Search")))
    , m_error(plainLabel())
    , m_progress(new QProgressBar)
    , m_list(new QListWidget)
{
    setObjectName(QStringLiteral("openSubtitlesPanel"));
    m_query->setObjectName(QStringLiteral("openSubtitlesQuery"));
    m_query->setPlaceholderText(QStringLiteral("Title to search"));
    m_language->setObjectName(QStringLiteral("openSubtitlesLanguage"));
    // The menu shows upper case and keeps the lower-case code as item data: "EN" is seen, "en" is
    // what language() returns.
    for (const char *code : {"en", "fr", "es", "de", "pt"})
        m_language->addItem(QString::fromLatin1(code).toUpper(), QString::fromLatin1(code));
    m_searchButton->setObjectName(QStringLiteral("openSubtitlesSearch"));
    m_error->setObjectName(QStringLiteral("openSubtitlesError"));
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::Error);
    m_error->hide();
    m_progress->setObjectName(QStringLiteral("openSubtitlesProgress"));
    // A range of 0 to 0 gives the busy animation, as a search has no measurable progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_list->setObjectName(QStringLiteral("openSubtitlesResults"));
    m_list->setMaximumHeight(kResultsMaxHeight);

    auto *row = new QHBoxLayout;
    row->addWidget(m_query, 1);
    row->addWidget(m_language);
    row->addWidget(m_searchButton);
    auto *column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(m_error);
    column->addWidget(m_progress);
    column->addWidget(m_list, 1);

    connect(m_query, &QLineEdit::returnPressed, this, &OpenSubtitlesPanel::startSearch);
    connect(m_searchButton, &QPushButton::clicked, this, &OpenSubtitlesPanel::startSearch);
    // Row n of the list belongs to m_results[n], since showResults() fills the list in that order.
    // The range test covers row() giving -1 for an item that is not in the list.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const qsizetype index = m_list->row(item);
        if (index >= 0 && index < m_results.size())
            m_watch.run(pick(m_results[index]), [this](const QString &message) { showError(message); });
    });
    connect(m_list, &QListWidget::itemClicked, m_list, &QListWidget::itemActivated);
}

// Hiding the line does not clear its text, so a hidden label counts as no error.
QString OpenSubtitlesPanel::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

// Falls back to "en" when the menu has no current item.
QString OpenSubtitlesPanel::language() const
{
    const QString code = m_language->currentData().toString();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

void OpenSubtitlesPanel::startSearch()
{
    m_watch.run(search(), [this](const QString &message) { showError(message); });
}

void OpenSubtitlesPanel::showError(const QString &message)
{
    m_error->setText(message);
    m_error->show();
}

void OpenSubtitlesPanel::setLoading(bool loading)
{
    m_loading = loading;
    // Only the button is locked. Enter in the query field still starts a search, so two can
    // overlap and search() has to sort them out.
    m_searchButton->setEnabled(!loading);
    m_progress->setVisible(loading);
}

QCoro::Task<> OpenSubtitlesPanel::search()
{
    // Numbers this search. If search 1 still waits when search 2 starts, m_sequence is 2, and the
    // answer to 1 no longer matches its own number.
    const quint64 mine = ++m_sequence;
    setLoading(true);
    m_error->hide();
    // Language and query are read before the first wait, so later edits in the fields do not
    // change a search under way.
    const QString languages = language();
    const QString query = m_query->text().trimmed();
    const QPointer<OpenSubtitlesPanel> self(this);
    QString failure;
    QList<OpenSubtitlesResult> found;
    try {
        const std::shared_ptr<OpenSubtitlesRepo> repo = co_await m_watch.container().readAsync(openSubtitlesProvider);
        found = co_await repo->search(languages, query);
    } catch (const Exception &) {
        failure = failureWords(std::current_exception(), kSubject);
    } catch (const ProgrammingError &) {
        failure = failureWords(std::current_exception(), kSubject);
    }
    // This test must precede the next one, because m_sequence is a member and is gone with the
    // panel.
    if (!self)
        co_return;
    // Only the latest search speaks; an older answer is dropped whole.
    if (mine != m_sequence)
        co_return;
    if (failure.isEmpty()) {
        m_results = found;
        showResults();
    } else {
        m_error->setText(failure);
        m_error->show();
    }
    // Reached by the latest search only; an older one returns above and leaves the bar running for
    // its successor. Loading is cleared before the signal, so a listener finds isLoading() false.
    setLoading(false);
    Q_EMIT searchFinished();
}

void OpenSubtitlesPanel::showResults()
{
    // clear() deletes the old items. Each new one is created with m_list as parent, which appends
    // it and keeps the rows in step with m_results.
    m_list->clear();
    for (const OpenSubtitlesResult &result : m_results) {
        auto *item = new QListWidgetItem(playerIcon(LineGlyph::download, AppColors::of(this).secondaryText),
                                         result.release + QLatin1Char('\n') + result.language, m_list);
        item->setToolTip(result.release);
    }
}

// Takes the hit by value, so a new search may replace m_results while the link is being resolved.
QCoro::Task<> OpenSubtitlesPanel::pick(OpenSubtitlesResult result)
{
    const QPointer<OpenSubtitlesPanel> self(this);
    // A copy held by the coroutine itself: the callback may close the panel, and m_pick would go
    // with it while the callback's own task still runs.
    Pick handOver = m_pick;
    const std::shared_ptr<OpenSubtitlesRepo> repo = co_await m_watch.container().readAsync(openSubtitlesProvider);
    if (!self)
        co_return;
    const QString link = co_await repo->resolveDownload(result.fileId);
    // A panel closed in the meantime ends the pick here, and the link is not handed over.
    if (!self)
        co_return;
    co_await handOver(link);
}

}  // namespace velmora
