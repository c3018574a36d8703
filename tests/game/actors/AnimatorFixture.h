#pragma once

// A character written with the animation writer: a root bone "Bip01-node" with the spine, a second
// spine bone and the head below it, and clip libraries over them, loaded as the engine loads them.

#include "engine/collada/CAnimationSet.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CRootSceneNode.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "tests/engine/collada/AnimationPlaybackFixture.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace animtest
{

using vitrel::collada::CAnimationSet;
using vitrel::collada::CColladaDatabase;
using SetPtr = boost::intrusive_ptr<CAnimationSet>;

inline testsupport::VdaeNode bone(const std::string& id, std::vector<testsupport::VdaeNode> children = {})
{
    testsupport::VdaeNode n;
    n.id = id;
    n.children = std::move(children);
    return n;
}

/// The skeleton: root, spine, second spine bone, head (a chain).
inline std::vector<testsupport::VdaeNode> skeleton()
{
    return {bone("Bip01-node",
                 {bone("Bip01_Spine-node", {bone("Bip01_Spine1-node", {bone("Bip01_Head-node")})})})};
}

/// The body library. Clips: "walk" 0–1000 (the root moves (0, 0, 0) → (100, 50, 10), the upper bones
/// hold x 1), "stand" 1000–2000 (root still, upper bones x 1 → 3), "low" 2001–3000 (upper bones
/// hold x 10), "high" 3001–4000 (upper bones hold x 20), "still" 500–500 (no length).
inline testsupport::VdaeAnimationLibrary bodyLibrary()
{
    testsupport::VdaeAnimationLibrary lib;
    lib.defaultClip = {"", 0, 4000};
    const std::vector<std::int32_t> times = {0, 1000, 2000, 2001, 3000, 3001, 4000};
    lib.animations.push_back(
        vitrel::test::positionKeys("Bip01-node", times, {0,  0,   0,  100, 50,  10, 100, 50,  10, 100, 50,
                                                         10, 100, 50, 10,  100, 50, 10,  100, 50, 10}));
    for (const char* name : {"Bip01_Spine-node", "Bip01_Spine1-node", "Bip01_Head-node"})
        lib.animations.push_back(vitrel::test::positionKeys(
            name, times, {1, 0, 0, 1, 0, 0, 3, 0, 0, 10, 0, 0, 10, 0, 0, 20, 0, 0, 20, 0, 0}));
    lib.clips = {{"walk", 0, 1000},
                 {"stand", 1000, 2000},
                 {"low", 2001, 3000},
                 {"high", 3001, 4000},
                 {"still", 500, 500}};
    return lib;
}

/// A second library: "run" 0–500 (the root moves (0, 0, 0) → (200, 0, 0), the upper bones hold
/// x 5) and "walk" 0–500 (a name the body library has too).
inline testsupport::VdaeAnimationLibrary runLibrary()
{
    testsupport::VdaeAnimationLibrary lib;
    lib.defaultClip = {"", 0, 500};
    lib.animations.push_back(vitrel::test::positionKeys("Bip01-node", {0, 500}, {0, 0, 0, 200, 0, 0}));
    for (const char* name : {"Bip01_Spine-node", "Bip01_Spine1-node", "Bip01_Head-node"})
        lib.animations.push_back(vitrel::test::positionKeys(name, {0, 500}, {5, 0, 0, 5, 0, 0}));
    lib.clips = {{"run", 0, 500}, {"walk", 0, 500}};
    return lib;
}

/// A library of the skeleton's clips one after another, 1 ms apart. `Clip` has a `name`, a
/// `length` in ms and the root's `travel` over the clip: the root moves from `rootStart` to
/// `rootStart` + travel, the other bones hold x 1.
template <class Clip>
testsupport::VdaeAnimationLibrary clipLibrary(const std::vector<Clip>& clips,
                                              const vitrel::core::vector3d<float>& rootStart = {})
{
    testsupport::VdaeAnimationLibrary lib;
    std::vector<std::int32_t> times;
    std::vector<float> root;
    std::vector<float> rest;
    int start = 0;
    for (const Clip& clip : clips)
    {
        lib.clips.push_back({clip.name, start, start + clip.length});
        const vitrel::core::vector3d<float> end = rootStart + clip.travel;
        times.push_back(start);
        root.insert(root.end(), {rootStart.X, rootStart.Y, rootStart.Z});
        times.push_back(start + clip.length);
        root.insert(root.end(), {end.X, end.Y, end.Z});
        rest.insert(rest.end(), {1, 0, 0, 1, 0, 0});
        start += clip.length + 1;
    }
    lib.defaultClip = {"", 0, start};
    lib.animations.push_back(vitrel::test::positionKeys("Bip01-node", times, root));
    for (const char* bone : {"Bip01_Spine-node", "Bip01_Spine1-node", "Bip01_Head-node"})
        lib.animations.push_back(vitrel::test::positionKeys(bone, times, rest));
    return lib;
}

class AnimatorFixture : public vitrel::test::AnimationPlaybackFixture
{
protected:
    void TearDown() override
    {
        if (m_scene)
        {
            m_scene->remove();
            m_scene->drop();
            m_scene = nullptr;
        }
        AnimationPlaybackFixture::TearDown();
    }

    CColladaDatabase writeLibrary(const std::string& path, const testsupport::VdaeAnimationLibrary& lib)
    {
        writeFile(path, skeleton(), lib);
        return CColladaDatabase(path.c_str(), nullptr);
    }

    /// The body library alone, or the body then the run library.
    SetPtr makeSet(bool withRun = false)
    {
        SetPtr set(new CAnimationSet(), false);
        set->addAnimationLibrary(writeLibrary("body.vdae", bodyLibrary()));
        if (withRun)
            set->addAnimationLibrary(writeLibrary("run.vdae", runLibrary()));
        set->compile();
        return set;
    }

    /// A scene of the skeleton, to bind animators to its bones.
    vitrel::collada::CRootSceneNode* makeScene()
    {
        writeFile("skeleton.vdae", skeleton(), testsupport::VdaeAnimationLibrary());
        m_scene = CColladaDatabase::constructScene(m_device->getVideoDriver(), "skeleton.vdae", nullptr);
        if (m_scene)
            m_scene->removeAnimators();
        return m_scene;
    }

    /// The target index of `name` in `animator`, or −1.
    static int track(vitrel::collada::ISceneNodeAnimator* animator, const char* name)
    {
        for (int i = 0; i < animator->getTargetCount(); ++i)
            if (const char* uri = animator->getBindURI(i))
                if (std::strcmp(uri, name) == 0)
                    return i;
        return -1;
    }

    vitrel::collada::CRootSceneNode* m_scene = nullptr;
};

/// Value buffers for every target of an animator (three floats each, zeroed).
struct Buffers
{
    explicit Buffers(vitrel::collada::ISceneNodeAnimator* animator)
        : values(static_cast<std::size_t>(animator->getTargetCount()), {0, 0, 0, 0})
    {
        for (int i = 0; i < animator->getTargetCount(); ++i)
            animator->setTarget(i, values[static_cast<std::size_t>(i)].data(), nullptr);
    }
    std::vector<std::array<float, 4>> values;
};

} // namespace animtest
