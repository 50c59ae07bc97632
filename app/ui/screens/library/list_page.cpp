/*
 * Builds the top of a list page and holds the pictures for its tiles. Both listPageColumn
 * overloads wrap their title in a PageBar and pass it to one helper, which adds the Refresh button
 * and returns the column for the caller's body. PagePosters chooses the image source and keeps it
 * alive for as long as the posters need it.
 */
#include "ui/screens/library/list_page.h"

#include "platform/images/image_loader.h"
#include "ui/models/loader_image_source.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/widgets/line_icons.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/page_bar.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

QVBoxLayout *columnUnder(QWidget *page, PageBar *bar, const QString &refreshName, std::function<void()> onRefresh)
{
    // Passing page installs the layout on it, so page must not have a layout yet.
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar->setContentsMargins(tokens::space4, tokens::space2, tokens::space4, tokens::space2);
    auto *reload = new IconButton(LineGlyph::refresh, QStringLiteral("Refresh"), bar);
    reload->setObjectName(refreshName);
    // page is the connection's context, so Qt drops the callback when the page is destroyed.
    QObject::connect(reload, &IconButton::clicked, page, std::move(onRefresh));
    bar->addAction(reload);
    column->addWidget(bar);
    return column;
}

}  // namespace

QVBoxLayout *listPageColumn(QWidget *page, QWidget *title, const QString &refreshName, std::function<void()> onRefresh)
{
    return columnUnder(page, new PageBar(title, page), refreshName, std::move(onRefresh));
}

QVBoxLayout *listPageColumn(QWidget *page, const QString &title, const QString &refreshName,
                            std::function<void()> onRefresh)
{
    return columnUnder(page, new PageBar(title, page), refreshName, std::move(onRefresh));
}

PagePosters::PagePosters(ProviderContainer &container, ImageSource *images, QObject *owner)
{
    // An image source passed in is only borrowed; m_ownImages then stays null.
    if (!images) {
        m_ownImages = std::make_unique<LoaderImageSource>(container.read(imageLoaderProvider));
        images = m_ownImages.get();
    }
    m_posters = new TmdbPoster(container, images, owner);
}

PosterSource *PagePosters::source() const
{
    return m_posters;
}

PagePosters::~PagePosters()
{
    // Before the loader it paints from.
    delete m_posters;
}

}  // namespace velmora
