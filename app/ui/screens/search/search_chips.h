#pragma once

// The strip under the search field while a query stands: "All · n", "Channels · n", "Movies · n",
// "Series · n" (the chosen one marked) and "Smart", which shows a small spinner in place of its icon
// while a semantic search runs.

#include "ui/screens/search/search_hits.h"

#include <QWidget>

#include <array>

class QPushButton;

namespace velmora {

class Spinner;

class SearchChips : public QWidget
{
    Q_OBJECT
public:
    explicit SearchChips(QWidget *parent = nullptr);

    void setCounts(const SearchHits &hits);
    void setFilter(SearchFilter filter);
    void setSmart(bool on, bool busy);

    [[nodiscard]] QPushButton *chip(SearchFilter filter) const { return m_chips.at(size_t(filter)); }
    [[nodiscard]] QPushButton *smartChip() const { return m_smart; }
    [[nodiscard]] bool smartBusyShown() const;

Q_SIGNALS:
    void filterChosen(velmora::SearchFilter filter);
    void smartToggled();

private:
    std::array<QPushButton *, 4> m_chips{};
    QPushButton *m_smart;
    Spinner *m_spinner;
};

}  // namespace velmora
