#pragma once

// Paints one channel row: the logo faded in (or the channel glyph), the name, then the guide's NOW and
// NEXT lines with the running programme's progress, or else the group and the model's now/next text; the
// favourite star and, in a full row, a play mark. A picker's row instead puts the star beside the name and
// ends with a speaker on the playing channel, a play mark on the others. One delegate for every channel
// list; rows are never widgets. Colours come from the theme of the view's window.

#include "data/guide/epg_programme.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace velmora {

class ImageSource;
struct AppTheme;

struct RowGuide
{
    std::optional<EpgProgramme> now;
    std::optional<EpgProgramme> next;
};

// A word at the end of a row in place of the favourite star: a filled chip when chosen, else plain text.
struct RowMark
{
    QString text;
    bool chosen = false;
};

class ChannelRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using GuideLookup = std::function<RowGuide(const QModelIndex &index)>;
    using MarkLookup = std::function<RowMark(const QModelIndex &index)>;
    using PlayingLookup = std::function<bool(const QModelIndex &index)>;
    struct Options
    {
        bool compact = true;  // a sheet's list: a shorter row without the play mark
        GuideLookup guide;    // asked only for painted rows; none: the model's now/next text
        MarkLookup mark = {};  // asked only for painted rows; none: the favourite star
        // A picker of the channel to play: the star only for a favourite, beside the name; plain NOW and
        // NEXT lines; the playing row highlighted wherever the selection is.
        PlayingLookup playing = {};
    };

    // images may be null (glyphs only); it must outlive the delegate.
    explicit ChannelRowDelegate(ImageSource *images = nullptr, QObject *parent = nullptr);
    ChannelRowDelegate(ImageSource *images, Options options, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the star is drawn in a row of this rect, for the view's click handling.
    [[nodiscard]] QRect starRect(const QRect &row) const;
    [[nodiscard]] RowGuide guideFor(const QModelIndex &index) const;
    // Where the mark of Options::mark is drawn in a row of this rect.
    [[nodiscard]] QRect markRect(const QRect &row) const;

private:
    // The name and the lines under it, between the logo and the star.
    void paintText(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index, const QRect &text,
                   const AppTheme &theme) const;
    // The star and, in a full row, the play mark beside it.
    void paintRowMark(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index, const QRect &row,
                      const AppTheme &theme) const;
    void paintMarks(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index, const QRect &row,
                    const AppTheme &theme) const;
    void paintPickerText(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                         const QRect &text, const AppTheme &theme, bool playing) const;

    ImageSource *m_images;
    Options m_options;
};

}  // namespace velmora
