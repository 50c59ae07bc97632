#pragma once

// The genre, decade and studio rails of a library page, kept in the body before a given section. Rails are
// made again only when their headers change, so a key press in the search field keeps them as they are.

#include "data/catalogue/catalogue_keys.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace velmora {

class LibraryBody;
class PosterRail;

class BucketRails
{
public:
    using Head = std::pair<BucketKind, QString>;
    // make builds one rail whose header runs onHeaderTap, which opens that bucket.
    using MakeRail = std::function<PosterRail *(const QString &title, std::function<void()> onHeaderTap)>;

    BucketRails(LibraryBody *body, QWidget *before, MakeRail make);

    // The rails for these headers, in order. Returns the rails taken out (already deleted later).
    QList<PosterRail *> setHeads(const QList<Head> &heads);
    [[nodiscard]] const QList<PosterRail *> &rails() const { return m_rails; }

private:
    LibraryBody *m_body;
    QWidget *m_before;
    MakeRail m_make;
    QList<Head> m_heads;
    QList<PosterRail *> m_rails;
};

}  // namespace velmora
