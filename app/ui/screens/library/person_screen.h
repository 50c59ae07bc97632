#pragma once

// "/person": the films and series whose cast lists the person's name exactly, 24 of each at first, each
// kind with a "Show more (k)" button that shows 24 more. The profile's rating cap holds.

#include "ui/screens/library/title_kinds_page.h"

namespace velmora {

inline constexpr qsizetype kPersonPageStep = 24;

class PersonScreen : public TitleKindsPage
{
    Q_OBJECT
public:
    PersonScreen(ProviderContainer &container, QString name, QWidget *parent = nullptr, ImageSource *images = nullptr);

private:
    void refresh() override;

    QString m_name;
    qsizetype m_filmLimit = kPersonPageStep;
    qsizetype m_seriesLimit = kPersonPageStep;
};

}  // namespace velmora
