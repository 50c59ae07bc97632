#pragma once

// The multi-view's channel pickers, modal bottom sheets over the caller. The four-channel picker fills all
// four slots at once and returns only through "Start Quad View"; the one-channel picker chooses the
// channel of a single slot.
//
//   const std::optional<QStringList> ids = co_await showQuadChannelPicker(this, channels, firstIds, images);
//   if (!self || !ids) co_return;            // dismissed: nothing opens

#include "data/channel.h"
#include "data/line_up_ids.h"
#include "ui/screens/player/quad/quad_picks.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;

namespace velmora {

class ChannelFilters;
class ChannelListModel;
class ImageLoader;
class LoaderImageSource;
class QuadSlotSelector;

// Four ids in slot order ("" for an empty slot); none when the sheet closed any other way.
[[nodiscard]] QCoro::Task<std::optional<QStringList>> showQuadChannelPicker(QWidget *anchor, LineUp channels,
                                                                            QStringList ids,
                                                                            std::shared_ptr<ImageLoader> images = {});

class QuadChannelPickerSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kHeightFraction = 0.9;

    QuadChannelPickerSheet(LineUp channels, const QStringList &ids, std::shared_ptr<ImageLoader> images,
                           QWidget *parent = nullptr);
    ~QuadChannelPickerSheet() override;

    [[nodiscard]] const QStringList &ids() const { return m_picks.ids(); }
    [[nodiscard]] int currentSlot() const { return m_picks.current(); }
    [[nodiscard]] QStringList shownIds() const;
    [[nodiscard]] QString footerText() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QuadSlotSelector *slots() const { return m_slots; }
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QComboBox *languageBox() const { return m_languages; }
    [[nodiscard]] QComboBox *groupBox() const { return m_groupBox; }
    [[nodiscard]] QPushButton *clearButton() const { return m_clear; }
    [[nodiscard]] QPushButton *startButton() const { return m_start; }
    [[nodiscard]] QListView *list() const { return m_list; }

Q_SIGNALS:
    void started(const QStringList &ids);
    void closeRequested();

private:
    void buildHeader();
    void buildFilters();
    void pick(const Channel &channel);
    void removeAt(int slot);
    void clear();
    void setLanguage(const QString &code);
    void setGroup(const QString &group);
    void refilter();
    void showRows();
    void fillGroups();
    void showPicks();

    LineUp m_channels;
    LineUpIds m_byId;
    QuadPicks m_picks;
    QString m_language;
    QString m_group;
    QStringList m_groups;
    std::unique_ptr<LoaderImageSource> m_images;
    ChannelListModel *m_model;
    ChannelFilters *m_filters;
    QPushButton *m_clear = nullptr;
    QuadSlotSelector *m_slots;
    QLineEdit *m_search;
    QComboBox *m_languages;
    QComboBox *m_groupBox;
    QStackedLayout *m_body;
    QLabel *m_message;
    QListView *m_list;
    QLabel *m_footer;
    QPushButton *m_start;
};

}  // namespace velmora
