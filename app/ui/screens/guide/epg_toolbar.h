#pragma once

// The guide's toolbar: the search field, the All / Favorites / Recent chips, the group picker and the
// "visible / guide" count. One row from 760 px up, else three.

#include "ui/screens/guide/guide_filters.h"

#include <QWidget>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class EpgToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit EpgToolbar(QWidget *parent = nullptr);

    void setState(guide::EpgFilterKind filter, const std::optional<QString> &group, const QStringList &groups,
                  qsizetype visible, qsizetype total);

    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QComboBox *groupPicker() const { return m_groups; }
    [[nodiscard]] QPushButton *chip(guide::EpgFilterKind filter) const;
    [[nodiscard]] QString countText() const;
    [[nodiscard]] bool isOneRow() const { return m_oneRow; }

Q_SIGNALS:
    void filterChosen(velmora::guide::EpgFilterKind filter);
    void groupChosen(const QString &group);
    void queryChanged(const QString &query);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool oneRow);

    QLineEdit *m_search;
    QPushButton *m_chips[3];
    QWidget *m_chipStrip;
    QComboBox *m_groups;
    QLabel *m_count;
    bool m_oneRow = true;
    bool m_arranged = false;
};

}  // namespace velmora
