/*
 * Wraps the text by hand with QTextLayout and gives QLabel a string whose line breaks are already
 * in place. layoutFor() serves both sides: relayout() takes the shown text from it and
 * heightForWidth() counts its lines, so drawing and size follow one rule. m_full keeps the whole
 * text for each new layout.
 */
#include "ui/screens/library/detail/clamped_label.h"

#include <QEvent>
#include <QTextLayout>

namespace velmora {

// A limit below 1 becomes 1: with 0, layoutFor() would compare the line count with -1, never match
// and never cut.
ClampedLabel::ClampedLabel(int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ClampedLabel::setFullText(const QString &text)
{
    if (text == m_full && !QLabel::text().isEmpty())
        return;
    m_full = text;
    relayout();
    updateGeometry();
}

std::pair<QString, bool> ClampedLabel::layoutFor(int width) const
{
    // Without a width the text comes back whole and uncut; resizeEvent() lays it out again once
    // there is one.
    if (m_full.isEmpty() || width <= 0)
        return {m_full, false};
    QTextLayout layout(m_full, font());
    layout.beginLayout();
    QStringList lines;
    bool cut = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == m_maxLines - 1) {
            // The last allowed line is given all the remaining text, not just its own wrapped
            // part, so that eliding shows whether anything is left over. Comparing with the
            // simplified text keeps collapsed spaces from counting as a cut.
            const QString rest = m_full.mid(line.textStart());
            const QString elided = fontMetrics().elidedText(rest.simplified(), Qt::ElideRight, width);
            cut = elided != rest.simplified();
            lines.append(elided);
            break;
        }
        lines.append(m_full.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return {lines.join(u'\n'), cut};
}

void ClampedLabel::relayout()
{
    const auto [shown, cut] = layoutFor(contentsRect().width());
    m_cut = cut;
    QLabel::setText(shown);
    setToolTip(cut ? m_full : QString());
}

int ClampedLabel::heightForWidth(int width) const
{
    const QString shown = layoutFor(width).first;
    if (shown.isEmpty())
        return 0;
    // Two shown lines hold one break, so 1 + 1 = 2 line spacings.
    const int lines = int(shown.count(u'\n')) + 1;
    return lines * fontMetrics().lineSpacing();
}

QSize ClampedLabel::sizeHint() const
{
    const int width = std::max(contentsRect().width(), fontMetrics().averageCharWidth() * 20);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 8, heightForWidth(std::max(width(), 1))};
}

void ClampedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void ClampedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
}

}  // namespace velmora
