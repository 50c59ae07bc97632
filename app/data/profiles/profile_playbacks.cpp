#include "data/profiles/profile_playbacks.h"

#include <utility>

namespace velmora {

struct ProfilePlaybacks::List
{
    std::map<quint64, End> ends;
    quint64 lastId = 0;
};

ProfilePlaybacks::Enrolment::Enrolment(std::weak_ptr<List> list, quint64 id)
    : m_list(std::move(list))
    , m_id(id)
{
}

ProfilePlaybacks::Enrolment::Enrolment(Enrolment &&other) noexcept
    : m_list(std::exchange(other.m_list, {}))
    , m_id(std::exchange(other.m_id, 0))
{
}

ProfilePlaybacks::Enrolment &ProfilePlaybacks::Enrolment::operator=(Enrolment &&other) noexcept
{
    if (this != &other) {
        reset();
        m_list = std::exchange(other.m_list, {});
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

ProfilePlaybacks::Enrolment::~Enrolment()
{
    reset();
}

void ProfilePlaybacks::Enrolment::reset()
{
    if (const std::shared_ptr<List> list = std::exchange(m_list, {}).lock())
        list->ends.erase(m_id);
    m_id = 0;
}

ProfilePlaybacks::Enrolment ProfilePlaybacks::enrol(End end)
{
    if (!m_list)
        m_list = std::make_shared<List>();
    const quint64 id = ++m_list->lastId;
    m_list->ends.emplace(id, std::move(end));
    return Enrolment(m_list, id);
}

QCoro::Task<> ProfilePlaybacks::endAll()
{
    if (!m_list)
        co_return;
    // Taken off first: an end that lets go of its enrolment, or a playback enrolled meanwhile, changes
    // nothing of this round.
    const std::map<quint64, End> ends = std::exchange(m_list->ends, {});
    for (const auto &[id, end] : ends) {
        try {
            co_await end();
        } catch (...) {
            // A playback that could not write its last record has ended all the same.
        }
    }
}

bool ProfilePlaybacks::isEmpty() const
{
    return !m_list || m_list->ends.empty();
}

const Provider<std::shared_ptr<ProfilePlaybacks>> profilePlaybacksProvider(
    [](Ref) { return std::make_shared<ProfilePlaybacks>(); }, {.name = "profilePlaybacksProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<ProfilePlaybacks>);

}  // namespace velmora
