#pragma once

// The frame of the films and series pages and its small views: the body (search field, count and one
// scrolling column of sections), the source selector as a sidebar (wide windows) or a chip row (narrow),
// the filter bar, the header of every rail, the message of a library without sources, and the sort menu.
// The views keep no state of their own: values come in through setters, actions go out through callbacks.

#include "data/library/library_sort.h"
#include "data/sources/iptv_provider.h"

#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

// A window this wide or wider shows the sidebar; a narrower one the chips.
inline constexpr int kLibraryWideWidth = 900;
[[nodiscard]] inline bool isWideLibraryWindow(int windowWidth)
{
    return windowWidth >= kLibraryWideWidth;
}

[[nodiscard]] QString librarySortLabel(LibrarySort sort);
inline constexpr LibrarySort kLibrarySorts[] = {LibrarySort::name, LibrarySort::year, LibrarySort::dateAdded,
                                                LibrarySort::rating};

using SourceSelect = std::function<void(const std::optional<QString> &sourceId)>;

class LibraryBody : public QWidget
{
    Q_OBJECT
public:
    LibraryBody(std::function<void(const QString &)> onSearch, QWidget *parent = nullptr);

    void setCount(const QString &count);
    // The column's sections in order; the body takes them over. A hidden section takes no space.
    void addSection(QWidget *section);
    void insertSection(int index, QWidget *section);
    // Out of the column and hidden; the caller deletes it.
    void removeSection(QWidget *section);
    [[nodiscard]] int sectionIndex(QWidget *section) const;

    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QLabel *countLabel() const { return m_count; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    [[nodiscard]] QWidget *column() const { return m_column; }

private:
    QLineEdit *m_search;
    QLabel *m_count;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_sections;
};

class ProviderSidebar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    ProviderSidebar(SourceSelect onSelect, QWidget *parent = nullptr);
    void setSources(const QList<IptvProviderPtr> &sources, const std::optional<QString> &selected);
    [[nodiscard]] QList<QPushButton *> entries() const { return m_entries; }

private:
    SourceSelect m_onSelect;
    QVBoxLayout *m_list;
    QList<QPushButton *> m_entries;
};

class ProviderChips : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    ProviderChips(SourceSelect onSelect, QWidget *parent = nullptr);
    void setSources(const QList<IptvProviderPtr> &sources, const std::optional<QString> &selected);
    [[nodiscard]] QList<QPushButton *> chips() const { return m_chips; }

private:
    SourceSelect m_onSelect;
    QHBoxLayout *m_row;
    QList<QPushButton *> m_chips;
};

// A compact drop-down over optional values (none = "All ..."), labelled by the page.
class LibraryDropdown : public QWidget
{
    Q_OBJECT
public:
    LibraryDropdown(QString allLabel, std::function<void(const std::optional<QString> &)> onChange,
                    QWidget *parent = nullptr);
    // A selected value that is not among the options shows no chosen entry and stays in force.
    void setOptions(const QStringList &options, const std::optional<QString> &selected);
    [[nodiscard]] QComboBox *box() const { return m_box; }

private:
    QString m_allLabel;
    std::function<void(const std::optional<QString> &)> m_onChange;
    QComboBox *m_box;
    bool m_filling = false;
};

struct FilterBarValues
{
    QStringList genres = {};
    QStringList years = {};
    std::optional<QString> genre = {};
    std::optional<QString> year = {};
    bool unwatchedOnly = false;
    bool showUnwatched = false;
    bool favoritesOnly = false;
    bool showShuffle = false;

    friend bool operator==(const FilterBarValues &, const FilterBarValues &) = default;
};

struct FilterBarCallbacks
{
    std::function<void(const std::optional<QString> &)> onGenre = {};
    std::function<void(const std::optional<QString> &)> onYear = {};
    std::function<void(bool)> onUnwatched = {};  // optional
    std::function<void(bool)> onFavorites = {};
    std::function<void()> onShuffle = {};  // optional: without it no "Shuffle"
};

class FilterBar : public QWidget
{
    Q_OBJECT
public:
    FilterBar(FilterBarCallbacks callbacks, QWidget *parent = nullptr);
    void setValues(const FilterBarValues &values);

    [[nodiscard]] LibraryDropdown *genreDropdown() const { return m_genre; }
    [[nodiscard]] LibraryDropdown *yearDropdown() const { return m_year; }
    [[nodiscard]] QPushButton *unwatchedChip() const { return m_unwatched; }
    [[nodiscard]] QPushButton *favoritesChip() const { return m_favorites; }
    [[nodiscard]] QPushButton *shuffleButton() const { return m_shuffle; }

private:
    FilterBarCallbacks m_callbacks;
    LibraryDropdown *m_genre;
    LibraryDropdown *m_year;
    QPushButton *m_unwatched;
    QPushButton *m_favorites;
    QPushButton *m_shuffle;
};

class RailHeader : public QWidget
{
    Q_OBJECT
public:
    RailHeader(const QString &title, std::function<void()> onTap = {}, QWidget *parent = nullptr);
    [[nodiscard]] bool isTappable() const { return bool(m_onTap); }
    [[nodiscard]] QString title() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
    QLabel *m_title;
};

class LibraryEmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit LibraryEmptyState(const QString &message, QWidget *parent = nullptr);
    [[nodiscard]] QString message() const;

private:
    QLabel *m_label;
};

// The "Sort" button of a library page's bar and its menu of the four orders.
class LibrarySortButton : public QToolButton
{
    Q_OBJECT
public:
    LibrarySortButton(std::function<void(LibrarySort)> onSort, QWidget *parent = nullptr);
    void setCurrent(LibrarySort sort);
    [[nodiscard]] LibrarySort current() const { return m_current; }

private:
    std::function<void(LibrarySort)> m_onSort;
    LibrarySort m_current = LibrarySort::name;
};

}  // namespace velmora
