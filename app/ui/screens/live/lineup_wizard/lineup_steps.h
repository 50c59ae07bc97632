#pragma once

// The wizard's step views. Each shows the values it is given and hands every change back through its
// callbacks; the wizard keeps the state.

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmora {

// Step 1: the two switches over noise rows and adult groups.
class StepCleanup : public QWidget
{
    Q_OBJECT
public:
    StepCleanup(int cruftCount, int adultCount, std::function<void(bool)> onHideCruft,
                std::function<void(bool)> onHideAdult, QWidget *parent = nullptr);
    void present(bool hideCruft, bool hideAdult);
    [[nodiscard]] QCheckBox *cruftSwitch() const { return m_cruft; }
    [[nodiscard]] QCheckBox *adultSwitch() const { return m_adult; }

private:
    QCheckBox *m_cruft;
    QCheckBox *m_adult;
};

struct ChipEntry
{
    QString key;
    QString label;
};

struct ChipAction
{
    QString text;
    std::function<void()> run;
};

// Steps 2 to 4: a heading, a text, one filter chip per entry, and optional actions under the chips.
class StepChips : public QWidget
{
    Q_OBJECT
public:
    StepChips(const QString &heading, const QString &text, const QList<ChipEntry> &entries,
              const QList<ChipAction> &actions, const QString &emptyNote,
              std::function<void(const QString &key, bool selected)> onToggle, QWidget *parent = nullptr);
    void present(const QSet<QString> &selected);
    [[nodiscard]] QPushButton *chip(const QString &key) const;
    [[nodiscard]] QPushButton *action(const QString &text) const;

private:
    QList<QPushButton *> m_chips;
};

// Shared by the step views: the heading and the text under it.
void addStepHeading(QWidget *page, const QString &heading, const QString &text, const QString &glyph = {});

}  // namespace velmora
