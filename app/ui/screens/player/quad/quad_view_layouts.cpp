// The multi-view's saved layouts: saving the slots as a named preset and loading the last layout or one.
#include "ui/screens/player/quad/quad_view_screen.h"

#include "data/player/quad_view_store.h"
#include "ui/screens/player/quad/quad_layout_sheets.h"
#include "ui/widgets/snack_bar_host.h"

#include <QDate>

namespace velmora {

void QuadViewScreen::savePreset()
{
    m_watch.runQuietly(askAndSavePreset(this));
}

QCoro::Task<> QuadViewScreen::askAndSavePreset(QPointer<QuadViewScreen> self)
{
    const std::optional<QString> name =
        co_await QuadSaveDialog::ask(self, defaultQuadPresetName(QDate::currentDate()));
    // The page can be destroyed while the dialog is open, so self is tested before anything else.
    // The slots are read only after the answer, so the preset holds them as they are at that
    // moment.
    if (!self || !name || !self->m_store)
        co_return;
    const std::optional<QString> saved = self->m_store->savePreset(*name, quadSlotIds(self->m_slots));
    if (saved)
        showSnackBar(self, QStringLiteral("Saved \"%1\"").arg(*saved));
}

void QuadViewScreen::loadLayoutSheet()
{
    m_watch.runQuietly(chooseLayout(this));
}

QCoro::Task<> QuadViewScreen::chooseLayout(QPointer<QuadViewScreen> self)
{
    if (!self->m_store)
        co_return;
    // The local copy keeps the store alive for the length of the coroutine, even if the page goes
    // away.
    const std::shared_ptr<QuadViewStore> store = self->m_store;
    const std::optional<QStringList> ids =
        co_await QuadLoadSheet::open(self, store->hasLastLayout(), store->lastLayout(), store->loadPresets());
    if (!self || !ids)
        co_return;
    const QuadSlots slots = quadChannelsFromIds(self->m_byId, *ids);
    const int first = firstFilledSlot(slots);
    // A layout with none of its channels in the current list leaves the present slots and active
    // slot untouched.
    if (first < 0) {
        if (SnackBarHost *host = SnackBarHost::of(self))
            host->show(QStringLiteral("None of those channels are in this list."));
        co_return;
    }
    // Set before setSlots(), whose rebuild already uses m_active for the sound and the live slots.
    self->m_active = first;
    self->setSlots(slots);
}

}  // namespace velmora
