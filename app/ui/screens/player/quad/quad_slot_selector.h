#pragma once

// The four-channel picker's slot strip: four cards side by side in a row that scrolls sideways, each with
// its number, its channel's name or "Pick channel", and a remove button when it names a known channel.
// The current slot's card is highlighted.

#include <QScrollArea>
#include <QStringList>

#include <array>

class QLabel;
class QToolButton;

namespace velmora {

class QuadSlotSelector : public QScrollArea
{
    Q_OBJECT
public:
    explicit QuadSlotSelector(QWidget *parent = nullptr);

    // names: the channel name of each slot, "" for an empty slot or an id the list lacks.
    void show(const QStringList &names, int current);

    [[nodiscard]] QString nameText(int slot) const;
    [[nodiscard]] QWidget *card(int slot) const { return m_cards[size_t(slot)].card; }
    [[nodiscard]] QToolButton *removeButton(int slot) const { return m_cards[size_t(slot)].remove; }

Q_SIGNALS:
    void slotChosen(int slot);
    void removeRequested(int slot);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Card
    {
        QWidget *card = nullptr;
        QLabel *number = nullptr;
        QLabel *name = nullptr;
        QToolButton *remove = nullptr;
    };
    std::array<Card, 4> m_cards;
};

}  // namespace velmora
