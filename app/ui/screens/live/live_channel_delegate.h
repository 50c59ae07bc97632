#pragma once

// Paints one channel row of the live home: logo or the channel glyph, the name, the NOW and NEXT lines
// with the programme's progress (or the group when the guide has nothing), the favourite star and a play
// mark. The guide comes from the screen, asked only for painted rows.

#include "data/guide/epg_programme.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace velmora {

class ImageSource;

struct RowGuide
{
    std::optional<EpgProgramme> now;
    std::optional<EpgProgramme> next;
};

// Where the theme of a painted view is read: its window.
[[nodiscard]] const QWidget *themeSource(const QWidget *widget);

// A rounded box with a small television drawn in it: the picture of a channel without a logo.
void paintChannelGlyph(QPainter &painter, const QWidget *widget, const QRectF &rect);

// The channel's logo faded in as it arrives; the glyph while it loads, when it failed or there is none.
void paintLogo(QPainter &painter, ImageSource *images, const QUrl &url, const QRectF &rect, const QWidget *paintedIn);

class LiveChannelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using GuideLookup = std::function<RowGuide(const QModelIndex &index)>;

    LiveChannelDelegate(ImageSource *images, GuideLookup guide, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    [[nodiscard]] static QRect starRect(const QRect &row);
    [[nodiscard]] RowGuide guideFor(const QModelIndex &index) const { return m_guide ? m_guide(index) : RowGuide{}; }

private:
    ImageSource *m_images;
    GuideLookup m_guide;
};

}  // namespace velmora
