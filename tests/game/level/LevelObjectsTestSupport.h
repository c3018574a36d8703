/*
 * These test doubles install themselves: a fake's constructor registers it as the current service
 * and its destructor leaves that service unset, so a test keeps one alive for as long as the code
 * under test runs. State lives in public members, which the test fills before a call and reads
 * after it. Clips only move when the test advances them, so time is under its control. The
 * timeline and animator at the end are plain scene objects that are not registered anywhere and
 * have to be handed to a node by the test.
 */
#pragma once

// Stand-ins for the services above the level that doors, interactive objects and lights call:
// the player and animation components, the script host, the sound, the HUD and the presentation.
// Each records what it was asked and answers from values the test sets.

#include "tests/support/services/CNullLevelPresentation.h"
#include "tests/support/services/CNullPlayerServices.h"
#include "tests/support/services/CNullScriptServices.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/ISceneNodeAnimator.h"
#include "engine/scene/ITimelineController.h"
#include "game/fx/CCustomLightSceneNode.h"
#include "game/level/ILevelPresentation.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tools/gol/GolWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"

namespace levelobjects
{

using vector3df = vitrel::core::vector3d<float>;

/// The record bytes in a stream as an object's level record gives them to a component.
inline std::unique_ptr<CMemoryStream> StreamOf(const testsupport::GolBytes& bytes)
{
    // The stream is asked for one byte more than the record holds, so an empty record still gives
    // a size of 1 and not 0.
    auto stream = std::make_unique<CMemoryStream>(static_cast<int>(bytes.Size()) + 1);
    stream->WriteData(bytes.Data().data(), static_cast<int>(bytes.Size()));
    // Writing moves the position to the end of the data, so without this rewind a component would
    // start reading after its own record.
    stream->SetPos(0);
    return stream;
}

/// Players, and animation components holding named clips of 500 ms.
class FakePlayers : public CNullPlayerServices
{
public:
    // Shared by all clips. Positions are clamped to the last millisecond, 499, when a clip is set
    // or ends.
    static constexpr int kClipLength = 500;

    // What the fake remembers for one object. Having an entry in `animations` is what makes an
    // object count as having the component.
    struct Animation
    {
        // The index of a name in this list is its animation id, so the order the test gives
        // matters.
        std::vector<std::string> clips;
        // -1 until a clip is played; while it is negative the calls that read or change the
        // current clip do nothing.
        int current = -1;
        bool loop = true;
        int position = 0;
        bool ended = false;
        // Names in the order they were played, with repeats kept. Refused requests leave no trace
        // here.
        std::vector<std::string> played;
    };

    FakePlayers() { IPlayerServices::Set(this); }
    // Sets null and does not bring back an earlier instance, so two of these should not overlap in
    // one test.
    ~FakePlayers() override { IPlayerServices::Set(nullptr); }

    bool ReadPlayer(CGameObject*, SPlayerView&) override { return false; }
    // One flag answers for all objects; only a null object is told false regardless.
    bool IsWatchingCinematic(CGameObject* object) override { return object != nullptr && watching; }
    void StartCinematic(CGameObject*, const vector3df&, float) override {}
    void EndCinematic(CGameObject*) override {}
    bool IsCurrentWeaponSniper(CGameObject*) override { return false; }
    bool IsForcedWalk(CGameObject* object) override { return object != nullptr && forcedWalk; }

    // An entry without clips still counts as a component here, while HasAnimator also asks for at
    // least one clip. This lets a test build an object that has the component but nothing to play.
    bool HasAnimationComponent(CGameObject* object) override { return animations.count(object) != 0; }
    bool HasAnimator(CGameObject* object) override
    {
        auto it = animations.find(object);
        return it != animations.end() && !it->second.clips.empty();
    }
    CComponentListenerArray* GetAnimationEventListeners(CGameObject*) override { return nullptr; }
    CComponentListenerArray* GetAnimationSecondEventListeners(CGameObject*) override { return nullptr; }
    // Gives the index of the first clip with that name, or -1 for an unknown object or name.
    // PlayAnimation ignores -1, so the result can be passed straight on.
    int GetAnimationIdFromName(CGameObject* object, const char* name) override
    {
        auto it = animations.find(object);
        if (it == animations.end())
            return -1;
        for (std::size_t i = 0; i < it->second.clips.size(); ++i)
            if (it->second.clips[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    void PlayAnimation(CGameObject* object, int id) override
    {
        auto it = animations.find(object);
        // A bad id leaves the clip that is playing untouched, along with its position and its
        // ended flag.
        if (it == animations.end() || id < 0 || id >= static_cast<int>(it->second.clips.size()))
            return;
        Animation& a = it->second;
        a.current = id;
        a.loop = true; // clips start looping: the door must clear the flag itself
        a.position = 0;
        a.ended = false;
        a.played.push_back(a.clips[static_cast<std::size_t>(id)]);
    }
    // Returns false and leaves `out` as it was when the object is unknown or has played nothing
    // yet.
    bool GetCurrentAnimation(CGameObject* object, SAnimationState& out) override
    {
        auto it = animations.find(object);
        if (it == animations.end() || it->second.current < 0)
            return false;
        out.Loop = it->second.loop;
        out.Length = kClipLength;
        out.Position = it->second.position;
        out.Ended = it->second.ended;
        return true;
    }
    void SetCurrentAnimationLoop(CGameObject* object, bool loop) override
    {
        auto it = animations.find(object);
        if (it != animations.end() && it->second.current >= 0)
            it->second.loop = loop;
    }
    void SetCurrentAnimationSpeed(CGameObject*, float) override {}
    void SetCurrentAnimationPosition(CGameObject* object, int positionMs) override
    {
        auto it = animations.find(object);
        if (it == animations.end() || it->second.current < 0)
            return;
        // A position past the end is held at 499, so asking for 500 or 700 gives the same result.
        // Negative values are stored as they come.
        it->second.position = positionMs < kClipLength ? positionMs : kClipLength - 1;
        // Moving to the last millisecond does not itself end the clip. The next Advance does so
        // for a clip that does not loop, even with a step of 0.
        it->second.ended = false;
    }
    /// Plays the current clip on by `ms`; a clip that does not loop ends at its end.
    void Advance(CGameObject* object, int ms)
    {
        // Use this only for objects the test has registered: the lookup adds an empty entry for an
        // unknown one, and HasAnimationComponent would then answer true for it.
        Animation& a = animations[object];
        if (a.current < 0)
            return;
        a.position += ms;
        // The end is reached at 499, not 500. From 480 a step of 30 gives 510: a looping clip
        // wraps to 10, the other kind stops at 499 and is marked ended.
        if (a.position >= kClipLength - 1)
        {
            if (a.loop)
                a.position %= kClipLength;
            else
            {
                a.position = kClipLength - 1;
                a.ended = true;
            }
        }
    }

    std::map<CGameObject*, Animation> animations;
    bool watching = false;
    bool forcedWalk = false;
};

/// A script host that knows the globals the test names and records what is run and started.
class FakeScripts : public CNullScriptServices
{
public:
    FakeScripts() { IScriptServices::Set(this); }
    ~FakeScripts() override { IScriptServices::Set(nullptr); }

    int LoadFromBuffer(const char* buffer, int size, const char* chunkName, bool run) override
    {
        // The text is copied by its given size, so the buffer needs no terminating zero and may be
        // released after the call. The chunk name does need one.
        chunks.emplace_back(std::string(chunkName), std::string(buffer, static_cast<std::size_t>(size)));
        // A caller that loads a chunk without asking to run it fails the test here, but the call
        // still reports success.
        EXPECT_TRUE(run);
        return 0;
    }
    bool LoadFromString(const char* source) override
    {
        strings.emplace_back(source);
        return true;
    }
    // Names the test did not put in `globals` give -1, which is how a missing script function is
    // simulated.
    int GetFuncRef(const char* name) override
    {
        auto it = globals.find(name);
        return it == globals.end() ? -1 : it->second;
    }
    void SetGlobal(const char*, int) override {}
    int StartFunction(int funcRef, int paramCount, ScriptParam*) override
    {
        // Callbacks are expected to be started without parameters. The reference is recorded even
        // when this check fails.
        EXPECT_EQ(paramCount, 0);
        started.push_back(funcRef);
        return 1;
    }
    void SetCurrentObject(void*, int) override {}
    void StartCinematic() override {}
    void EndCinematic() override {}
    void SkipCinematic() override {}

    std::map<std::string, int> globals;
    // Pairs of chunk name and chunk contents, in loading order.
    std::vector<std::pair<std::string, std::string>> chunks;
    std::vector<std::string> strings;
    std::vector<int> started;
};

// Logs each sound with its position, and lets the test choose which labels count as 3D through
// `sounds3D`.
class FakeSound : public CNullSoundServices
{
public:
    struct Played
    {
        std::string label;
        vector3df position;
    };

    FakeSound() { ISoundServices::Set(this); }
    ~FakeSound() override { ISoundServices::Set(nullptr); }

    long long Play(const char* label, const vector3df& position, int fadeInMs, bool duckMusic) override
    {
        // Sounds are expected to start at once and without lowering the music; any other request
        // fails the test.
        EXPECT_EQ(fadeInMs, 0);
        EXPECT_FALSE(duckMusic);
        // The label is stored as a string of its own, so it stays readable after the caller's
        // pointer is gone.
        played.push_back({label, position});
        return 1;
    }
    bool SoundIs3D(const char* label) override { return sounds3D.count(label) != 0; }

    std::vector<Played> played;
    std::set<std::string> sounds3D;
};

// Always reports a HUD and a menu depth of 1, so code that asks for these can go on to the button
// handling.
class FakeHud : public CNullHudServices
{
public:
    FakeHud() { IHudServices::Set(this); }
    ~FakeHud() override { IHudServices::Set(nullptr); }

    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    void HudSlomoButtonShouldInteract(bool interact) override { slomoInteract.push_back(interact); }
    int HudGetButtonState(int id) override
    {
        // Buttons the test has not set read as 0, and asking does not add them to the map.
        auto it = buttons.find(id);
        return it == buttons.end() ? 0 : it->second;
    }

    std::map<int, int> buttons;
    std::vector<bool> slomoInteract;
};

/// A camera given as its view matrix (and a projection for the screen), and real light nodes.
class FakePresentation : public CNullLevelPresentation
{
public:
    FakePresentation() { ILevelPresentation::Set(this); }
    ~FakePresentation() override { ILevelPresentation::Set(nullptr); }

    PostEffects* CreatePostEffects() override { return nullptr; }
    void DestroyPostEffects(PostEffects*) override {}
    bool GetActiveCamera(vitrel::core::CMatrix4<float>& projectionView, vector3df& position) override
    {
        // Both flags are needed here, whereas GetActiveCameraView needs only `hasCamera`. With the
        // defaults the view is available but the projection is not.
        if (!hasCamera || !projects)
            return false;
        projectionView = projection;
        // The camera always sits at the origin, whatever the view matrix holds.
        position = vector3df(0.0f, 0.0f, 0.0f);
        return true;
    }
    bool GetActiveCameraView(vitrel::core::CMatrix4<float>& out) override
    {
        if (!hasCamera)
            return false;
        out = view;
        return true;
    }
    vitrel::scene::ISceneNode* CreateLightNode(int id, const vitrel::video::SColorf& colour) override
    {
        // A new node on each call. The fake keeps no pointer to it, so releasing it is up to the
        // code that asked.
        return new CCustomLightSceneNode(id, colour);
    }

    bool hasCamera = true;
    /// Whether points project at all (false: every corner counts as behind the camera).
    bool projects = false;
    vitrel::core::CMatrix4<float> view;
    vitrel::core::CMatrix4<float> projection;
};

/// A timeline with named clips, as an icon scene's animator has.
class NamedClipsTimeline : public vitrel::scene::ITimelineController
{
public:
    explicit NamedClipsTimeline(std::vector<std::string> names) : m_names(std::move(names)) {}
    void update(int) override {}
    // The index is stored unchecked, so a test can see exactly what was set, even a value no clip
    // has.
    void setClip(int index) override { m_current = index; }
    int setClip(const char* name) override
    {
        const int index = getClipIndex(name);
        // An unknown name returns -1 and keeps the clip that was current.
        if (index >= 0)
            m_current = index;
        return index;
    }
    int getClipIndex(const char* name) const override
    {
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    int getClipCount() const override { return static_cast<int>(m_names.size()); }
    int getClipStart(int) const override { return 0; }
    int getClipEnd(int) const override { return 0; }
    int getClipLength(int) const override { return 0; }
    int getCurrentClipStart() const override { return 0; }
    int getCurrentClipEnd() const override { return 0; }
    int getCurrentClipLength() const override { return 0; }
    int getCurrentClipIndex() const override { return m_current; }
    const char* getClipName(int index) const override
    {
        // An index out of range, such as the -1 held before a clip is set, gives an empty string
        // and not null. A real name points into `m_names` and lives as long as the timeline.
        return index >= 0 && index < getClipCount() ? m_names[static_cast<std::size_t>(index)].c_str() : "";
    }
    void setLoop(bool) override {}
    void setRange(int, int, bool) override {}

private:
    std::vector<std::string> m_names;
    int m_current = -1;
};

// An animator that moves nothing and cannot be cloned: createClone gives null.
class TimelineAnimator : public vitrel::scene::ISceneNodeAnimator
{
public:
    void animateNode(vitrel::scene::ISceneNode*, unsigned int) override {}
    vitrel::scene::ISceneNodeAnimator* createClone() override { return nullptr; }
};

} // namespace levelobjects
