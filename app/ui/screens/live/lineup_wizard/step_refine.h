#pragma once

// Step 5: a free-text description, the search button, its error and the matches that applying pins.

#include "data/channel.h"
#include "data/line_up_ids.h"
#include "ui/screens/live/lineup_wizard/lineup_rules.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class StepRefine : public QWidget
{
    Q_OBJECT
public:
    StepRefine(LineUpIds channelsById, std::function<void()> onSearch, QWidget *parent = nullptr);
    void present(bool busy, const std::optional<QString> &error, const QList<Pick> &picks);

    [[nodiscard]] QPlainTextEdit *query() const { return m_query; }
    [[nodiscard]] QPushButton *findButton() const { return m_find; }
    [[nodiscard]] QLabel *errorLabel() const { return m_error; }
    [[nodiscard]] QLabel *picksLine() const { return m_picksLine; }
    [[nodiscard]] QStringList pickRows() const;  // "name|group|score" per row, for tests

protected:
    // Enter in the query runs the search (the keyboard's "done"); Shift+Enter breaks the line.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LineUpIds m_channels;
    std::function<void()> m_onSearch;
    QPlainTextEdit *m_query;
    QPushButton *m_find;
    QLabel *m_error;
    QLabel *m_picksLine;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
};

}  // namespace velmora
