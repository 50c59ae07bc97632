#pragma once

// The detail pages' cast strip (round pictures, names and roles; choosing one opens the person) and their
// genre chips (the first six).

#include "data/catalogue/catalogue_records.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmora {

class ImageLoader;

class CastRow : public QWidget
{
    Q_OBJECT
public:
    // No members: the row takes no space.
    CastRow(const QList<CastMember> &members, std::function<void(const CastMember &)> onTap,
            std::shared_ptr<ImageLoader> images, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

    static constexpr int kMaxNameLines = 2;
};

class GenrePills : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kShown = 6;

    explicit GenrePills(const QStringList &genres, QWidget *parent = nullptr);
    [[nodiscard]] QStringList shown() const { return m_shown; }

private:
    QStringList m_shown;
};

}  // namespace velmora
