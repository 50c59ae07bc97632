#pragma once

// The playbacks that write records for the profile in use while they play (resume positions, watching
// events, recents). Before the current profile changes, every one of them is asked to save and end under the
// profile it played for, and the change waits until each has: nothing one profile watched lands in another,
// and the last position is written before the next profile's stores are built.
//
//   m_enrolment = container.read(profilePlaybacksProvider)->enrol([page] { return endFor(page); });
//   ...
//   co_await container.read(profilePlaybacksProvider)->endAll();   // what a profile switch does first

#include "platform/state/instantiate.h"
#include "platform/state/state.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>

namespace velmora {

class ProfilePlaybacks
{
    struct List;

public:
    // Saves and ends one playback; completes once its last record is written.
    using End = std::function<QCoro::Task<>()>;

    // Keeps a playback on the list while it is held; letting it go (or destroying it) takes it off.
    class Enrolment
    {
    public:
        Enrolment() = default;
        Enrolment(Enrolment &&other) noexcept;
        Enrolment &operator=(Enrolment &&other) noexcept;
        Enrolment(const Enrolment &) = delete;
        Enrolment &operator=(const Enrolment &) = delete;
        ~Enrolment();

        void reset();

    private:
        friend class ProfilePlaybacks;
        Enrolment(std::weak_ptr<List> list, quint64 id);

        std::weak_ptr<List> m_list;
        quint64 m_id = 0;
    };

    [[nodiscard]] Enrolment enrol(End end);
    // Ends every playback enrolled now, one after another; each leaves the list as it is asked. A failure of
    // one ends nothing less: the next is asked all the same.
    [[nodiscard]] QCoro::Task<> endAll();
    [[nodiscard]] bool isEmpty() const;

private:
    std::shared_ptr<List> m_list;
};

extern const Provider<std::shared_ptr<ProfilePlaybacks>> profilePlaybacksProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<ProfilePlaybacks>);

}  // namespace velmora
