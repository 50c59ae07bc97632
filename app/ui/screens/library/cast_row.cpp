/*
 * Builds the cast strip and the genre chips of the detail pages. Each member view measures its
 * text while it is being built, and the row then fixes the strip's height from the tallest one.
 * Pictures arrive later and only cause a repaint, so they never change that height. Taps and keys
 * on a member end in the one callback given to the row. With nothing to show, both widgets hide at
 * size zero and build no children.
 */
#include "ui/screens/library/cast_row.h"

#include "platform/images/image_loader.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/line_icons.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

constexpr int kMemberWidth = 80;
constexpr int kPicture = 64;

// One member: the round picture (a person outline while it is missing or failed), the name, the role.
class CastMemberView : public QWidget
{
public:
    CastMemberView(const CastMember &member, std::function<void()> onTap, const std::shared_ptr<ImageLoader> &images,
                   QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("castMember"));
        setFixedWidth(kMemberWidth);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(member.name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The picture is painted rather than laid out, so this gap keeps the name clear of it.
        column->addSpacing(kPicture + radiusSmall);
        auto *name = new QLabel(member.name, this);
        name->setObjectName(QStringLiteral("castName"));
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Measured with the sheet's font, not the default one.
        name->ensurePolished();
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * CastRow::kMaxNameLines);
        // Counts the lines the name really wraps to, up to the limit. With a line of 16 pixels, a
        // one-line name adds 16 and a three-line name adds 32, not 48.
        m_fullHeight = kPicture + radiusSmall + std::min(name->heightForWidth(kMemberWidth), name->maximumHeight());
        column->addWidget(name);
        if (member.role && !member.role->isEmpty()) {
            auto *role = new QLabel(member.role.value(), this);
            role->setObjectName(QStringLiteral("castRole"));
            role->setAlignment(Qt::AlignHCenter);
            role->ensurePolished();
            // The role does not wrap, so it adds exactly one line.
            m_fullHeight += role->fontMetrics().lineSpacing();
            column->addWidget(role);
        }
        column->addStretch();
        // Without a loader or an address the outline simply stays. The callback uses this, so the
        // view itself owns the request.
        if (images && member.thumb && !member.thumb->isEmpty())
            m_request = images->request(QUrl(*member.thumb), QSize(kPicture, kPicture), [this](const QImage &image) {
                m_picture = image;
                update();
            });
    }

    // The picture, the name as wrapped (at most its lines) and the role.
    [[nodiscard]] int fullHeight() const { return m_fullHeight; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred across and flush with the top: at a width of 80 the circle starts 8 pixels in.
        const QRectF circle((width() - kPicture) / 2.0, 0, kPicture, kPicture);
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        const AppColors colors = AppColors::of(this);
        if (m_picture.isNull()) {
            painter.fillPath(clip, colors.subtleSurface);
            const QRectF icon(circle.center() - QPointF(16, 16), QSizeF(32, 32));
            lineIcon(LineGlyph::person, colors.disabledText).paint(&painter, icon.toAlignedRect());
        } else {
            // Fills the circle without distortion and lets the longer side run over. A 100 by 150
            // image becomes 64 by 96; drawn from the top left, it loses its lower 32 rows to the
            // clip.
            const QImage scaled = m_picture.scaled(kPicture, kPicture, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage(circle.topLeft(), scaled);
        }
        if (hasFocus()) {
            // With the clip still on, the circle's edge could cut into the ring.
            painter.setClipping(false);
            painter.setPen(QPen(themeAt(this).accent, focusRingWidth));
            painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing outside the view cancels the tap, as with a normal button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap)
            m_onTap();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
    std::unique_ptr<ImageRequest> m_request;
    QImage m_picture;
    int m_fullHeight = 0;
};

}  // namespace

CastRow::CastRow(const QList<CastMember> &members, std::function<void(const CastMember &)> onTap,
                 std::shared_ptr<ImageLoader> images, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("castRow"));
    if (members.isEmpty()) {
        // Returns before any layout exists, so an empty row leaves no heading or margins behind.
        setFixedSize(0, 0);
        hide();
        return;
    }
    auto *column = new QVBoxLayout(this);
    // The rail that follows brings its own room above its heading.
    column->setContentsMargins(space4, space2, space4, space1);
    column->setSpacing(space2 + 2);
    auto *heading = new QLabel(QStringLiteral("Cast"), this);
    heading->setObjectName(QStringLiteral("castHeading"));
    column->addWidget(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent until setWidget() below, which makes the scroll area its owner.
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space3);
    int tallest = 0;
    for (const CastMember &member : members) {
        // Copies the member and the callback, since both arguments may be gone by the time of a
        // tap. The view always receives a callable, so a missing onTap has to be checked inside
        // it.
        auto *view = new CastMemberView(member, [onTap, member] { if (onTap) onTap(member); }, images, strip);
        tallest = std::max(tallest, view->fullHeight());
        row->addWidget(view);
    }
    // Keeps a few members together at the left instead of spreading them over the strip.
    row->addStretch();
    // As tall as the tallest member, so short names leave no empty band; with room for the sideways scroll bar.
    scroll->horizontalScrollBar()->ensurePolished();
    scroll->setFixedHeight(tallest + scroll->horizontalScrollBar()->sizeHint().height());
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    column->addWidget(scroll);
}

QSize CastRow::sizeHint() const
{
    // Matches the zero size of an empty row for code that reads the hint directly.
    return isHidden() ? QSize(0, 0) : QWidget::sizeHint();
}

// Taking the first kShown copes with shorter lists: four genres give four chips, nine give six.
// The chips wrap onto further lines when the width runs out.
GenrePills::GenrePills(const QStringList &genres, QWidget *parent)
    : QWidget(parent)
    , m_shown(genres.mid(0, kShown))
{
    setObjectName(QStringLiteral("genrePills"));
    if (m_shown.isEmpty()) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    auto *flow = new FlowLayout(radiusSmall, radiusSmall, this);
    for (const QString &genre : m_shown) {
        auto *pill = new QLabel(genre, this);
        pill->setObjectName(QStringLiteral("genrePill"));
        flow->addWidget(pill);
    }
}

}  // namespace velmora
