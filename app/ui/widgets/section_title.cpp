/*
 * Assembles two small composite widgets in their constructors, from labels owned through Qt
 * parents. Text passed in goes through makePlain, so markup in a section name or message shows as
 * typed.
 */
#include "ui/widgets/section_title.h"

#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace velmora {

SectionTitle::SectionTitle(const QString &section, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tokens::space2);
    auto *product = new QLabel(QStringLiteral("Velmorane"), this);
    setTextRole(product, TextRole::Brand);
    auto *dot = new QLabel(QStringLiteral("·"), this);
    setTextRole(dot, TextRole::BrandDot);
    auto *name = makePlain(new QLabel(section, this));
    name->setObjectName(QStringLiteral("sectionName"));
    row->addWidget(product);
    row->addWidget(dot);
    row->addWidget(name);
    // Maximum keeps the title from growing past its size hint, leaving spare width to the rest of
    // the bar.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

// Repeats the product name and dot of the constructor's labels; change them together, or this text
// and the visible row differ.
QString SectionTitle::text() const
{
    return QStringLiteral("Velmorane · ") + m_section;
}

EmptyState::EmptyState(const QString &imagePath, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(tokens::space6, tokens::space6, tokens::space6, tokens::space6);
    auto *column = new QWidget(this);
    // Caps the line length; longer text wraps within the column.
    column->setMaximumWidth(tokens::columnMessage);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *image = new QLabel(column);
    image->setAlignment(Qt::AlignCenter);
    // With no path the label stays in the layout without a pixmap, and the spacing below it
    // remains.
    if (!imagePath.isEmpty())
        image->setPixmap(QPixmap(imagePath));
    auto *heading = makePlain(new QLabel(title, column));
    heading->setObjectName(QStringLiteral("emptyTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::Heading);
    auto *detail = makePlain(new QLabel(subtitle, column));
    detail->setObjectName(QStringLiteral("emptySubtitle"));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    setTextRole(detail, TextRole::Secondary);
    layout->addWidget(image);
    layout->addSpacing(tokens::space4);
    layout->addWidget(heading);
    layout->addSpacing(tokens::space2);
    layout->addWidget(detail);
    // Equal stretches above and below hold the column at mid-height.
    outer->addStretch();
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();
}

}  // namespace velmora
