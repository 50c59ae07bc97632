#include "ui/screens/library/library_layout.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/line_icons.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace velmora {

using namespace tokens;

LibraryDropdown::LibraryDropdown(QString allLabel, std::function<void(const std::optional<QString> &)> onChange,
                                 QWidget *parent)
    : QWidget(parent)
    , m_allLabel(std::move(allLabel))
    , m_onChange(std::move(onChange))
    , m_box(new QComboBox(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box->setObjectName(QStringLiteral("libraryDropdown"));
    m_box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(m_box);
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        if (m_filling || !m_onChange)
            return;
        const QVariant value = m_box->itemData(index);
        m_onChange(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });
    setOptions({}, std::nullopt);
}

void LibraryDropdown::setOptions(const QStringList &options, const std::optional<QString> &selected)
{
    m_filling = true;
    m_box->clear();
    m_box->addItem(m_allLabel);
    for (const QString &option : options)
        m_box->addItem(option, option);
    m_box->setCurrentIndex(selected ? m_box->findData(*selected) : 0);
    m_filling = false;
}

FilterBar::FilterBar(FilterBarCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("filterBar"));
    auto *flow = new FlowLayout(space2, space2, this);
    m_genre = new LibraryDropdown(QStringLiteral("All genres"), [this](const auto &genre) {
        if (m_callbacks.onGenre)
            m_callbacks.onGenre(genre);
    }, this);
    m_genre->setObjectName(QStringLiteral("genreDropdown"));
    m_year = new LibraryDropdown(QStringLiteral("All years"), [this](const auto &year) {
        if (m_callbacks.onYear)
            m_callbacks.onYear(year);
    }, this);
    m_year->setObjectName(QStringLiteral("yearDropdown"));
    m_unwatched = new QPushButton(QStringLiteral("Unwatched"), this);
    m_favorites = new QPushButton(QStringLiteral("Favorites"), this);
    for (QPushButton *chip : {m_unwatched, m_favorites}) {
        chip->setObjectName(QStringLiteral("libraryChip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
    }
    connect(m_unwatched, &QPushButton::toggled, this, [this](bool on) {
        if (m_callbacks.onUnwatched)
            m_callbacks.onUnwatched(on);
    });
    connect(m_favorites, &QPushButton::toggled, this, [this](bool on) {
        if (m_callbacks.onFavorites)
            m_callbacks.onFavorites(on);
    });
    m_shuffle = new QPushButton(QStringLiteral("Shuffle"), this);
    m_shuffle->setObjectName(QStringLiteral("libraryShuffle"));
    m_shuffle->setIcon(lineIcon(LineGlyph::shuffle, palette().color(QPalette::ButtonText)));
    m_shuffle->setCursor(Qt::PointingHandCursor);
    connect(m_shuffle, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onShuffle)
            m_callbacks.onShuffle();
    });
    for (QWidget *control : std::initializer_list<QWidget *>{m_genre, m_year, m_unwatched, m_favorites, m_shuffle})
        flow->addWidget(control);
    setValues({});
}

void FilterBar::setValues(const FilterBarValues &values)
{
    m_genre->setOptions(values.genres, values.genre);
    m_year->setOptions(values.years, values.year);
    const QSignalBlocker unwatchedQuiet(m_unwatched);
    const QSignalBlocker favoritesQuiet(m_favorites);
    m_unwatched->setChecked(values.unwatchedOnly);
    m_unwatched->setVisible(values.showUnwatched);
    m_favorites->setChecked(values.favoritesOnly);
    m_favorites->setIcon(values.favoritesOnly ? lineIcon(LineGlyph::heartFilled, QColor::fromRgba(kAccentColor))
                                              : lineIcon(LineGlyph::heart, palette().color(QPalette::ButtonText)));
    m_shuffle->setVisible(values.showShuffle && bool(m_callbacks.onShuffle));
}

}  // namespace velmora
