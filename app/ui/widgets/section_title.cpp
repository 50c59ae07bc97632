#include "ui/widgets/section_title.h"

#include "ui/theme/app_theme.h"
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
    const ColorScheme &s = activeTheme().scheme;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *product = new QLabel(QStringLiteral("Velmorane"), this);
    product->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 700; letter-spacing: 0.2px;")
                               .arg(s.primary.name()));
    auto *dot = new QLabel(QStringLiteral("·"), this);
    dot->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;")
                           .arg((s.onSurfaceVariant.isValid() ? s.onSurfaceVariant : s.onSurface).name()));
    auto *name = makePlain(new QLabel(section, this));
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 600;").arg(s.onSurface.name()));
    row->addWidget(product);
    row->addWidget(dot);
    row->addWidget(name);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

QString SectionTitle::text() const
{
    return QStringLiteral("Velmorane · ") + m_section;
}

EmptyState::EmptyState(const QString &imagePath, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto *column = new QWidget(this);
    column->setMaximumWidth(360);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *image = new QLabel(column);
    image->setAlignment(Qt::AlignCenter);
    if (!imagePath.isEmpty())
        image->setPixmap(QPixmap(imagePath));
    auto *heading = makePlain(new QLabel(title, column));
    heading->setObjectName(QStringLiteral("emptyTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    auto *detail = makePlain(new QLabel(subtitle, column));
    detail->setObjectName(QStringLiteral("emptySubtitle"));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    detail->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.6);"));
    layout->addWidget(image);
    layout->addSpacing(16);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addWidget(detail);
    outer->addStretch();
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();
}

}  // namespace velmora
