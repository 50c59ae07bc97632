#pragma once

// A store's outbox bound for one build of the store: what every cloud-aware store shares, whatever it keeps.

#include "data/account/sync/cloud_outbox.h"
#include "platform/state/state.h"

#include <memory>

namespace velmora {

// The repo when a change travels: signed in, or signed in once and waiting for a sign-in again.
[[nodiscard]] std::shared_ptr<SyncRepo> travellingSync(std::shared_ptr<SyncRepo> sync);

// Binds the outbox (the binding's notice tells the window what will not heal) until the build is
// superseded or disposed, and keeps the store built, so after a sign-in, a sign-out or a new server it is
// built again at once and its waiting changes go as soon as they can.
void bindStoreOutbox(const Ref &ref, const std::shared_ptr<CloudOutbox> &outbox, CloudOutbox::Binding binding);

// The same from the store's parts; nothing without a repo.
struct StoreOutbox
{
    std::shared_ptr<PrefStore> prefs;
    std::shared_ptr<SyncRepo> repo;
    QString key;
    QString idField;
    QString what;
    // Told of each change the server confirmed; may be left empty.
    CloudOutbox::Confirmed confirmed{};
};
void bindStoreOutbox(const Ref &ref, const std::shared_ptr<CloudOutbox> &outbox, StoreOutbox store,
                     CloudOutbox::Send send);

}  // namespace velmora
