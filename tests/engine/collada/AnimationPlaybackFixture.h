#pragma once

// Resource files with animations written to the fixture's folder (scene, animation library and the
// streamed key data in the file's trailing part), and the streaming manager the device would make.

#include "ResCacheFixture.h"

#include "engine/collada/CAnimationStreamingManager.h"
#include "tools/vdae/VdaeAnimations.h"

#include <memory>
#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

class AnimationPlaybackFixture : public ResCacheFixture
{
protected:
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        if (!collada::CAnimationStreamingManager::Instance)
            m_streaming.reset(new collada::CAnimationStreamingManager());
    }
    void TearDown() override
    {
        ResCacheFixture::TearDown();
        m_streaming.reset();
    }

    /// Writes a file of `nodes` and `library` to `path`; its bytes.
    std::vector<std::uint8_t> writeFile(const std::string& path,
                                        const std::vector<testsupport::VdaeNode>& nodes,
                                        const testsupport::VdaeAnimationLibrary& library)
    {
        testsupport::VdaeWriter w;
        testsupport::writeScene(w, nodes);
        const testsupport::VdaeAnimationPlaces places = testsupport::writeAnimations(w, library);
        std::vector<std::uint8_t> bytes = testsupport::buildWithStream(w, places);
        writeBytes(path, bytes);
        return bytes;
    }

    collada::CAnimationStreamingManager& streaming()
    {
        return *collada::CAnimationStreamingManager::Instance;
    }

    std::unique_ptr<collada::CAnimationStreamingManager> m_streaming;
};

/// A position animation of node `target`: keys at the given milliseconds with three floats each.
inline testsupport::VdaeAnimation positionKeys(const std::string& target,
                                               const std::vector<std::int32_t>& times,
                                               const std::vector<float>& values)
{
    testsupport::VdaeAnimation a;
    a.id = target + "-position";
    a.target = target;
    a.type = 1;
    a.components = 3;
    a.msKeys(times).values(values);
    return a;
}

} // namespace test
} // namespace vitrel
