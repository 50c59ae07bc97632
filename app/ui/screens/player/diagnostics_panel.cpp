/*
 * Builds a fixed header and, below it, a pool of text labels that setLines reuses on each update.
 * Surplus labels are hidden and not deleted, and lines reads back the ones in use.
 */
#include "ui/screens/player/diagnostics_panel.h"

#include "ui/theme/family_sheets.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

DiagnosticsPanel::DiagnosticsPanel(QWidget *parent)
    : QWidget(parent)
    , m_close(new QToolButton)
{
    setObjectName(QStringLiteral("diagnosticsPanel"));
    // A plain QWidget subclass needs this attribute to paint a background from a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens::space3, tokens::space2, tokens::space2, tokens::space3);
    column->setSpacing(tokens::space1);
    auto *header = new QHBoxLayout;
    header->setSpacing(tokens::space2);
    auto *icon = plainLabel();
    icon->setPixmap(playerIcon(LineGlyph::diagnostics, playerForeground()).pixmap(tokens::iconSmall, tokens::iconSmall));
    header->addWidget(icon);
    auto *title = plainLabel(QStringLiteral("Playback diagnostics"));
    title->setObjectName(QStringLiteral("diagnosticsTitle"));
    header->addWidget(title, 1);
    m_close->setObjectName(QStringLiteral("diagnosticsClose"));
    m_close->setIcon(lineIcon(LineGlyph::close, playerForeground()));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    header->addWidget(m_close);
    column->addLayout(header);
    connect(m_close, &QToolButton::clicked, this, &DiagnosticsPanel::closePressed);
}

void DiagnosticsPanel::setLines(const QStringList &lines)
{
    // The pool only grows. A new label joins the layout, and so gets its parent, before setVisible
    // is called on it; shown without a parent it would open as a window.
    while (m_lines.size() < lines.size()) {
        auto *line = plainLabel();
        line->setObjectName(QStringLiteral("diagnosticsLine"));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        static_cast<QVBoxLayout *>(layout())->addWidget(line);
        m_lines.append(line);
    }
    // Going from five lines to three keeps the first three labels and hides the last two, whose
    // old text stays in them.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        m_lines[i]->setVisible(i < lines.size());
        if (i < lines.size())
            m_lines[i]->setText(lines[i]);
    }
    adjustSize();
}

QStringList DiagnosticsPanel::lines() const
{
    QStringList texts;
    // isHidden looks at the label's own state, so the lines are returned even while the panel
    // itself is not on screen.
    for (const QLabel *line : m_lines)
        if (!line->isHidden())
            texts.append(line->text());
    return texts;
}

}  // namespace velmora
