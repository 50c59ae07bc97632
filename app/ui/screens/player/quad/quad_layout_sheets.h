#pragma once

// The multi-view's saved layouts as the user meets them: the dialog that names a new preset and the
// sheet that loads the last layout or a preset.

#include "data/player/quad_view_store.h"

#include <QCoroTask>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QLineEdit;
class QListWidget;

namespace velmora {

// "Quad " with the month and the day, without leading zeros ("Quad 3/7").
[[nodiscard]] QString defaultQuadPresetName(const QDate &today);

class QuadSaveDialog : public QDialog
{
    Q_OBJECT
public:
    QuadSaveDialog(const QString &defaultName, QWidget *parent = nullptr);
    [[nodiscard]] QLineEdit *nameField() const { return m_name; }

    // The field's text when saved; none when cancelled.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> ask(QWidget *parent, QString defaultName);

private:
    QLineEdit *m_name;
};

// The rows of the load sheet, in order.
class QuadLoadSheet : public QWidget
{
    Q_OBJECT
public:
    QuadLoadSheet(bool hasLast, std::optional<QStringList> last, QList<QuadPreset> presets, QWidget *parent = nullptr);
    [[nodiscard]] QListWidget *list() const { return m_list; }
    [[nodiscard]] QStringList rowTexts() const;

    // The chosen layout's ids; none when closed without one.
    [[nodiscard]] static QCoro::Task<std::optional<QStringList>> open(QWidget *anchor, bool hasLast,
                                                                      std::optional<QStringList> last,
                                                                      QList<QuadPreset> presets);

Q_SIGNALS:
    void chosen(const QStringList &ids);

private:
    void choose(int row);

    std::optional<QStringList> m_last;
    QList<QuadPreset> m_presets;
    QListWidget *m_list;
    int m_rowsHeight = 0;
};

}  // namespace velmora
