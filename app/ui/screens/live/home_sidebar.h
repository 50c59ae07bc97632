#pragma once

// Where the live home's source and category are picked: the sidebar of the wide layout (the "LIVE TV"
// drop-down with "Remove", then the category tiles) and the chip rows of the narrow one.

#include "ui/screens/live/home_derivations.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;

namespace velmora {

struct HomePickerState
{
    QList<LiveProviderOption> options;
    IptvProviderPtr selected;
    QList<GroupSummary> groups;
    CategorySelection category;
    qsizetype favouriteCount = 0;  // every favourite of the profile, not only this source's
    qsizetype recentCount = 0;
};

struct HomePickerActions
{
    std::function<void(const IptvProviderPtr &)> chooseProvider;
    std::function<void()> removeProvider;
    std::function<void(const CategorySelection &)> chooseCategory;
};

class HomeSidebar : public QWidget
{
    Q_OBJECT
public:
    explicit HomeSidebar(HomePickerActions actions, QWidget *parent = nullptr);
    void setState(const HomePickerState &state);

    [[nodiscard]] QComboBox *sourcePicker() const { return m_sources; }
    [[nodiscard]] QPushButton *removeButton() const { return m_remove; }
    [[nodiscard]] QListWidget *categories() const { return m_categories; }
    [[nodiscard]] bool showsSourceSection() const;

private:
    HomePickerActions m_actions;
    QWidget *m_sourceSection;
    QComboBox *m_sources;
    QPushButton *m_remove;
    QListWidget *m_categories;
    QList<CategorySelection> m_rows;  // the category of each list row; dividers hold none
    QStringList m_shownRows;          // what the rows were built for: an unchanged state keeps the scroll place
    bool m_updating = false;
};

class HomeNarrowHeader : public QWidget
{
    Q_OBJECT
public:
    explicit HomeNarrowHeader(HomePickerActions actions, QWidget *parent = nullptr);
    void setState(const HomePickerState &state);

    [[nodiscard]] QList<QPushButton *> sourceChips() const;
    [[nodiscard]] bool showsSourceChips() const { return !m_sourceStrip->isHidden(); }
    [[nodiscard]] QList<QPushButton *> categoryChips() const;

private:
    HomePickerActions m_actions;
    QWidget *m_sourceStrip;
    QHBoxLayout *m_sourceRow;
    QHBoxLayout *m_categoryRow;
    QString m_shownKey;  // what the chips were built for, so an unchanged state keeps the scroll places
};

}  // namespace velmora
