#pragma once

// A stand-in for the game's sound services that records what the voices, footsteps and portals ask
// of it; a test says which labels are playing.

#include "tests/support/services/CNullSoundServices.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace soundtest
{

using vector3df = vitrel::core::vector3d<float>;

class RecordingSoundServices : public CNullSoundServices
{
public:
    struct PlayCall
    {
        std::string label;
        vector3df position;
        int fadeInMs;
        bool duckMusic;
        long long id;
    };
    struct StopCall
    {
        std::string label;
        long long id;
        int fadeOutMs;
        bool operator==(const StopCall& o) const
        {
            return label == o.label && id == o.id && fadeOutMs == o.fadeOutMs;
        }
    };

    /// Installs itself for its lifetime, putting back what was installed before.
    RecordingSoundServices() : m_previous(ISoundServices::Get()) { ISoundServices::Set(this); }
    ~RecordingSoundServices() override { ISoundServices::Set(m_previous); }

    long long Play(const char* label, const vector3df& position, int fadeInMs, bool duckMusic) override
    {
        plays.push_back({label, position, fadeInMs, duckMusic, m_nextId});
        return m_nextId++;
    }
    void StopByHandleId(const char* label, long long id, int fadeOutMs) override
    {
        stops.push_back({label, id, fadeOutMs});
    }
    /// Recorded with the id −1, as the label-wide stop it is.
    void Stop(const char* label, int fadeOutMs) override { stops.push_back({label, -1, fadeOutMs}); }
    bool IsPlaying(const char* label) override { return playing.count(label) != 0; }
    void SetInteractiveMusicState(const char* label, const char* state) override
    {
        states.emplace_back(label, state);
    }

    /// The labels played, in order.
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const PlayCall& call : plays)
            labels.push_back(call.label);
        return labels;
    }

    std::vector<PlayCall> plays;
    std::vector<StopCall> stops;
    std::vector<std::pair<std::string, std::string>> states;
    /// Labels that `IsPlaying` reports as playing.
    std::set<std::string> playing;

private:
    ISoundServices* m_previous;
    long long m_nextId = 100;
};

} // namespace soundtest
