/*
 * Replaces the whole set of bucket rails when the header list differs, and hands the old ones back
 * so the caller can drop its own pointers to them.
 */
#include "ui/screens/library/bucket_rails.h"

#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/router/router.h"
#include "ui/routes.h"

namespace velmora {

BucketRails::BucketRails(LibraryBody *body, QWidget *before, MakeRail make)
    : m_body(body)
    , m_before(before)
    , m_make(std::move(make))
{
}

QList<PosterRail *> BucketRails::setHeads(const QList<Head> &heads)
{
    if (heads == m_heads)
        return {};
    QList<PosterRail *> removed = std::exchange(m_rails, {});
    for (PosterRail *rail : removed) {
        // Taken out of the body at once but deleted by the event loop, so the returned pointers
        // can still be compared after this call.
        m_body->removeSection(rail);
        rail->deleteLater();
    }
    m_heads = heads;
    for (const auto &[kind, title] : heads) {
        PosterRail *rail = m_make(title, [body = m_body, key = BucketKey{kind, title}] {
            if (Router *router = Router::of(body))
                router->push(routes::bucket, key);
        });
        // Looked up for each rail because every insert moves m_before down; the rails thus keep
        // the order of heads.
        m_body->insertSection(m_body->sectionIndex(m_before), rail);
        m_rails.append(rail);
    }
    return removed;
}

}  // namespace velmora
