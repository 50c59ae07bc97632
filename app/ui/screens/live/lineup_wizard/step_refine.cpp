/*
 * Lays out the refine step once, then redraws its changing parts in present(), which takes the
 * full state on each call. The button and Enter both end in the same onSearch callback; no search
 * runs here, so the owner reads the text through query() and hands the outcome back through
 * present(). pickRows() reads the built rows back by object name, so the names set in present()
 * must match the ones it looks up.
 */
#include "ui/screens/live/lineup_wizard/step_refine.h"

#include "ui/screens/live/lineup_wizard/lineup_steps.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

using namespace tokens;

// onSearch is called without a check, and calling an empty std::function throws, so it must hold a
// target.
StepRefine::StepRefine(LineUpIds channelsById, std::function<void()> onSearch, QWidget *parent)
    : QWidget(parent)
    , m_channels(std::move(channelsById))
    , m_onSearch(std::move(onSearch))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(space6, space4, space6, space4);
    layout->setSpacing(space3);
    addStepHeading(this, QStringLiteral("Tell us what you love"),
                   QStringLiteral("Optional. We will use AI to find channels that match and pin them to your favorites."),
                   QStringLiteral("✦"));
    m_query = new QPlainTextEdit(this);
    m_query->setObjectName(QStringLiteral("wizardQuery"));
    m_query->setPlaceholderText(
        QStringLiteral("e.g. HBO drama, cooking shows, Premier League soccer, kids cartoons in Spanish"));
    // Otherwise Tab would insert a tab character instead of moving the focus on.
    m_query->setTabChangesFocus(true);
    m_query->installEventFilter(this);
    const QMargins frame = m_query->contentsMargins();
    // Room for two lines plus the document margin and frame above and below, and two space3. A
    // line spacing of 20 px and a document margin of 4 px contribute 40 + 8 px.
    m_query->setFixedHeight(2 * m_query->fontMetrics().lineSpacing() + int(2 * m_query->document()->documentMargin()) +
                            frame.top() + frame.bottom() + 2 * space3);
    layout->addWidget(m_query);
    m_find = new QPushButton(this);
    m_find->setObjectName(QStringLiteral("wizardFind"));
    m_find->setCursor(Qt::PointingHandCursor);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_find);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    connect(m_find, &QPushButton::clicked, this, [this] { m_onSearch(); });
    m_error = plainLabel({}, this);
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::Error);
    layout->addWidget(m_error);
    m_picksLine = plainLabel({}, this);
    setTextRole(m_picksLine, TextRole::Strong);
    layout->addWidget(m_picksLine);
    m_rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(space1);
    layout->addWidget(m_rows);
    layout->addStretch(1);
    // Must come last: it uses the button, labels and row layout made above, gives the button its
    // text and hides the error and matches lines.
    present(false, std::nullopt, {});
}

void StepRefine::present(bool busy, const std::optional<QString> &error, const QList<Pick> &picks)
{
    m_find->setText(busy ? QStringLiteral("◌  Searching…") : QStringLiteral("⌕  Find matches"));
    m_find->setEnabled(!busy);
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_picksLine->setVisible(!picks.isEmpty());
    m_picksLine->setText(QString::number(picks.size()) + QStringLiteral(" matches will be pinned to favorites:"));
    // takeAt() only detaches the item, so row and item are deleted separately; the row takes its
    // labels with it. Deleting at once keeps old rows out of pickRows().
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Pick &pick : picks) {
        // An id that is not in the line-up still gets a row, with the id as its name and an empty
        // group.
        const qsizetype at = m_channels.indexOf(pick.first);
        const QString name = at < 0 ? pick.first : m_channels.lineUp().name(at);
        const QString group = at < 0 ? QString() : m_channels.lineUp().group(at);
        auto *row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("wizardPick"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(space3, space2, space3, space2);
        h->setSpacing(space3);
        auto *star = plainLabel(QStringLiteral("★"), row);
        setTextRole(star, TextRole::Icon);
        h->addWidget(star);
        auto *text = new QVBoxLayout;
        text->setSpacing(0);
        auto *title = plainLabel(name, row);
        title->setObjectName(QStringLiteral("pickName"));
        auto *sub = plainLabel(group, row);
        sub->setObjectName(QStringLiteral("pickGroup"));
        setTextRole(sub, TextRole::Secondary);
        text->addWidget(title);
        text->addWidget(sub);
        h->addLayout(text, 1);
        // The score is a fraction shown as a rounded percentage: 0.875 becomes 87.5 and then 88%.
        auto *score = plainLabel(QString::number(std::lround(pick.second * 100)) + QStringLiteral("%"), row);
        score->setObjectName(QStringLiteral("pickScore"));
        h->addWidget(score);
        m_rowsLayout->addWidget(row);
    }
}

// Returning true swallows the key, so no line break reaches the query. The busy state is not
// consulted, so onSearch can be called while the button is disabled.
bool StepRefine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_query && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            m_onSearch();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QStringList StepRefine::pickRows() const
{
    QStringList rows;
    // Children come in creation order, which is the order of the picks. An unknown id ch9 scored
    // 0.5 reads "ch9||50%".
    for (auto *row : m_rows->findChildren<QWidget *>(QStringLiteral("wizardPick"), Qt::FindDirectChildrenOnly))
        rows << row->findChild<QLabel *>(QStringLiteral("pickName"))->text() + u'|' +
                    row->findChild<QLabel *>(QStringLiteral("pickGroup"))->text() + u'|' +
                    row->findChild<QLabel *>(QStringLiteral("pickScore"))->text();
    return rows;
}

}  // namespace velmora
