/*
 * Drives an NPC's body animation over the tree kept by `PlayerAnimationComponent`. `Load` picks
 * the clip record and `ConstructAnimators` builds controllers and sets from it and the layer
 * table; the methods that index those arrays check their size first. Movement takes its clips from
 * `SetMoveAnimations`, its weights from `SetMoveIntensities` and its speed from `SetMoveSpeed`.
 * Full-body clips use two players selected by `activeCommonSet`, while shooting and hurt clips use
 * the two controllers after the root. Layer and set numbers are written out as constants, so the
 * table, the constants and the index lists must change together.
 */
#include "game/actors/NPCAnimationComponent.h"

#include "engine/collada/CTimelineController.h"
#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/AnimationClipNames.h"
#include "game/actors/AnimationTreeBuilder.h"
#include "game/actors/BlendController.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentNPCAnimated.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"

#include <cstring>
#include <memory>

using animtree::LayerLayout;

namespace
{

/// Layers of the NPC tree: sets, sync group, transition, input weight, motion bits.
const LayerLayout kNpcLayers[] = {
    {0, 1, -1, 0, 1.0f, 0},     // 0 idle
    {1, 1, -1, 0, 1.0f, 0},     // 1 idle, aiming up
    {2, 1, -1, 0, 1.0f, 0},     // 2 idle, aiming
    {3, 1, -1, 0, 1.0f, 0},     // 3 idle, aiming down
    {4, 6, 4, 200, 0.0f, -1},   // 4 run
    {10, 6, 4, 300, 0.0f, -1},  // 5 sprint
    {16, 6, 4, 200, 0.0f, -1},  // 6 run aiming left
    {22, 6, 4, 200, 0.0f, -1},  // 7 run aiming ahead
    {28, 6, 4, 200, 0.0f, -1},  // 8 run aiming right
    {34, 6, 4, 200, 0.0f, -1},  // 9 strafe run aiming straight
    {40, 6, 4, 200, 0.0f, -1},  // 10 walk aiming up
    {46, 6, 4, 200, 0.0f, -1},  // 11 walk aiming level
    {52, 6, 4, 200, 0.0f, -1},  // 12 walk aiming down
    {58, 6, 4, 200, 0.0f, -1},  // 13 unarmed walk
    {64, 4, 14, 100, 0.0f, -1}, // 14 jump rolls
    {68, 1, -1, 0, 1.0f, -1},   // 15 full-body clip A
    {69, 1, -1, 0, 1.0f, -1},   // 16 full-body clip B
};

// Sets 0 to 67 belong to layers 0 to 14. The full-body sets 68 and 69 come right after, so a
// change of move set leaves a running full-body clip alone.
constexpr int kNpcStateSetCount = 68;
constexpr int kUnarmedWalkLayer = 13;
constexpr int kSlowUnarmedWalkSet = 9;
constexpr int kSlowUnarmedWalkMs = 850;
/// The hurt set of the NPC tree.
constexpr int kHurtSet = 71;

} // namespace

NPCAnimationComponent::NPCAnimationComponent(CGameObject* owner) : PlayerAnimationComponent(owner) {}

NPCAnimationComponent::~NPCAnimationComponent()
{
    if (ownsNpcTemplate)
        delete npcTemplate;
}

void NPCAnimationComponent::Load(CMemoryStream* stream)
{
    // The old record goes before the new one is read, so a failed read does not fall back to it.
    if (ownsNpcTemplate)
        delete npcTemplate;
    // Both fields are cleared together; otherwise a failed read would leave a dangling pointer
    // that the destructor deletes again.
    npcTemplate = nullptr;
    ownsNpcTemplate = false;
    if (stream != nullptr)
    {
        std::unique_ptr<CComponentNPCAnimated> record(new CComponentNPCAnimated());
        if (record->Load(stream))
        {
            // Ownership moves to the member only after a complete read; on failure the smart
            // pointer frees the half-read record.
            npcTemplate = record.release();
            ownsNpcTemplate = true;
        }
        else
            vitrel::os::Printer::log("NPCAnimationComponent: its record does not read; no clips",
                                     vitrel::ELL_ERROR);
    }
    else
        npcTemplate = dynamic_cast<CComponentNPCAnimated*>(GetTemplate());
    // Also runs after a failed read, then with an empty file list, so no clips of the previous
    // record stay in use.
    ConstructAnimators();
}

void NPCAnimationComponent::ConstructAnimators()
{
    // The previous tree is dropped first, which lets `Load` be called again on the same object.
    releaseTree();
    if (sceneNode == nullptr && m_owner != nullptr)
        sceneNode = m_owner->GetSceneNode();
    if (sceneNode != nullptr)
        sceneNode->removeAnimators();
    std::vector<std::string> files;
    if (npcTemplate != nullptr)
        for (const CContainerAnimFile& file : npcTemplate->m_files)
            files.emplace_back(file.m_file.c_str());
    animtree::OpenLibraries(*this, files);

    animtree::TreeLayout layout{};
    layout.layers = kNpcLayers;
    layout.layerCount = static_cast<int>(sizeof kNpcLayers / sizeof kNpcLayers[0]);
    layout.stateSetCount = kNpcStateSetCount;
    // These must stay the sets of layers 15 and 16 in `kNpcLayers`.
    layout.commonSetA = 68;
    layout.commonSetB = 69;
    layout.freeLookJumpFirstSet = -1;
    layout.rootTransitionMs = 50;
    layout.motionNode = "Bip01-node";
    layout.rotationNodeToo = true;
    layout.fallbackMotionNode = "Bip001-node";
    layout.hurtStopsItsLayer = false;
    layout.freeLookJumpLayer = -1;
    layout.freeLookJumpWeights = nullptr;
    animtree::Build(*this, layout);

    // State 0 is restarted and the tree advanced once here, rather than leaving the first
    // evaluation to the next `Update`.
    StateAnimStop(0);
    StateAnimStart(0, 1.0f, 0);
    updateAnimationTree(100);
}

void NPCAnimationComponent::ResetComponent()
{
    // An owner without that AI keeps its current animation, and an empty controller list means
    // there is no tree to restart.
    if (m_owner == nullptr || m_owner->m_automatAIComponent == nullptr || controllers.empty())
        return;
    StateAnimStop(0);
    StateAnimStart(0, 1.0f, 0);
    updateAnimationTree(100);
}

void NPCAnimationComponent::Update(int dt)
{
    // Counted before the early return below, so a dead body still counts in every frame it is
    // updated.
    ++CLevel::s_iDebugInfoActiveEnemies;
    // A dead owner whose death clip has finished keeps its last pose: the tree is no longer
    // evaluated, the motion gets no root translation and the head no longer turns.
    if (m_owner != nullptr && m_owner->IsDead() && IsCurrentAnimFinished())
        return;
    PlayerAnimationComponent::Update(dt);
}

void NPCAnimationComponent::SetMoveAnimations(int s)
{
    if (s < 0 || s >= kMoveAnimSetCount)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "NPCAnimationComponent: move set %d refused", s);
        return;
    }
    // The size check keeps the index valid when the tree has not been built.
    if (s == kSlowUnarmedWalkSet && controllers.size() > static_cast<std::size_t>(kUnarmedWalkLayer))
    {
        slowUnarmedWalk = true;
        BlendController* walk = controllers[kUnarmedWalkLayer];
        for (int i = 0; i < walk->getChildCount(); ++i)
            walk->setTransition(i, kSlowUnarmedWalkMs);
    }
    // Without a tree there are no sets, and the loop then does nothing.
    const int count = std::min(kNpcStateSetCount, static_cast<int>(sets.size()));
    // Set i takes entry i of row `s`. Sets up to 63 loop; 64 to 67, the jump rolls, play once.
    for (int i = 0; i < count; ++i)
        sets[static_cast<std::size_t>(i)]->setAnimation(MOVE_ANIM_NAMES[kMoveAnimRowCount * s + i], i <= 63,
                                                        1.0f);
    // Stored even when no set was changed, because the jump name getters find their row through
    // it.
    weaponAnimGroup = s;
}

void NPCAnimationComponent::SetMoveIntensities(float* left, float* right, float* backLeft, float* backRight,
                                               float* forward, float* backward)
{
    // Child i of each layer gets source i, so this order has to match the six sets that each of
    // the layers 4 to 13 holds.
    float* sources[] = {left, right, backLeft, backRight, forward, backward};
    for (int k : {4, 9, 6, 7, 8, 13, 10, 11, 12, 5})
    {
        // Ends the whole loop, not just this layer; an empty tree leaves at the first entry.
        if (static_cast<std::size_t>(k) >= controllers.size())
            return;
        for (int i = 0; i < 6; ++i)
            controllers[static_cast<std::size_t>(k)]->setWeight(i, sources[i]);
    }
}

void NPCAnimationComponent::SetMoveSpeed(float speed)
{
    // The walk layers 10 to 13 are not in the list and keep their own speed.
    for (int k : {4, 9, 6, 7, 8, 5})
        if (static_cast<std::size_t>(k) < controllers.size())
            controllers[static_cast<std::size_t>(k)]->setSpeed(speed);
}

const char* NPCAnimationComponent::GetLeftJumpAnim() const
{
    // Columns 64 and 65 are the first two sets of the jump layer, 14. For move set 2 the left name
    // is entry `2 * kMoveAnimRowCount + 64`. A group outside the table gives null instead of
    // reading past it.
    return weaponAnimGroup >= 0 && weaponAnimGroup < kMoveAnimSetCount
               ? MOVE_ANIM_NAMES[kMoveAnimRowCount * weaponAnimGroup + 64]
               : nullptr;
}

const char* NPCAnimationComponent::GetRightJumpAnim() const
{
    return weaponAnimGroup >= 0 && weaponAnimGroup < kMoveAnimSetCount
               ? MOVE_ANIM_NAMES[kMoveAnimRowCount * weaponAnimGroup + 65]
               : nullptr;
}

void NPCAnimationComponent::PlayAnimation(const char* name, int blendMs, bool loop)
{
    const int id = GetAnimnationIdFromName(name);
    if (id < 0)
        return;
    PlayAnimation(id, blendMs, loop, 1.0f);
}

bool NPCAnimationComponent::IsCurrentAnimFinished() const
{
    return CommonAnimFinished();
}

int NPCAnimationComponent::GetCurrentAnimationLength() const
{
    return GetCommonAnimDuration();
}

void NPCAnimationComponent::SetCurrentAnimationLoop(bool loop)
{
    // `activeCommonSet` tells which of the two alternating players is current. A negative
    // `commonClipId` means there is no clip to start again.
    CustomSceneNodeAnimatorSet* player = activeCommonSet == 0 ? commonSetA : commonSetB;
    if (player != nullptr && commonClipId >= 0)
        player->setAnimation(commonClipId, loop, 1.0f);
}

void NPCAnimationComponent::SetCurrentAnimationSpeed(float speed)
{
    // The speed is set on the controller of the player's layer, not on the player itself; the
    // layer number doubles as the index into `controllers`.
    const int layer = animtree::LayerOfSet(*this, activeCommonSet == 0 ? commonSetA : commonSetB);
    if (layer >= 0)
        controllers[static_cast<std::size_t>(layer)]->setSpeed(speed);
}

void NPCAnimationComponent::EnableCurrentAnimationMotionUpdate(bool enable, int bits)
{
    // Zero bits mean no root motion, so enabling with `bits` 0 is the same as disabling, and
    // `HasCurrentAnimationMotionUpdate` then returns false.
    SetCommonAnimMotionParam(enable ? bits : 0);
}

void NPCAnimationComponent::GetMotionVector(int clipId, vector3df& out)
{
    out = vector3df(0.0f, 0.0f, 0.0f);
    // Set A serves only to look up the clip's range and to show that a motion track exists,
    // whichever player is current.
    if (commonSetA == nullptr || motionNode == nullptr || commonSetA->getMotionTrack() < 0)
        return;
    const int start = commonSetA->getClipStart(clipId);
    const int end = commonSetA->getClipEnd(clipId);
    if (start < 0 || end < 0)
        return;
    // The clip may live in another library than the one the set plays: sample it on a set of its
    // own so the running clip is left alone.
    boost::intrusive_ptr<CustomSceneNodeAnimatorSet> probe(new CustomSceneNodeAnimatorSet(animationSet),
                                                           false);
    // The `false` above adopts the new object's reference without adding one, so the probe is
    // released on each return below.
    probe->setMotionNode(motionNode->getUID());
    probe->setAnimation(clipId, false, 1.0f);
    if (probe->getMotionTrack() < 0)
        return;
    float first[3] = {0.0f, 0.0f, 0.0f};
    float last[3] = {0.0f, 0.0f, 0.0f};
    probe->getAnimationValue(probe->getMotionTrack(), start, first);
    probe->getAnimationValue(probe->getMotionTrack(), end, last);
    // Only the end points count: a root going from (10, 0, 90) to (10, 150, 90) gives (0, 150, 0),
    // and a clip that ends where it began gives zero.
    out = vector3df(last[0] - first[0], last[1] - first[1], last[2] - first[2]);
}

bool NPCAnimationComponent::GetCurrentAnimationLoop() const
{
    CustomSceneNodeAnimatorSet* player = activeCommonSet == 0 ? commonSetA : commonSetB;
    return player != nullptr && player->getTimeline() && player->getTimeline()->getLoop();
}

bool NPCAnimationComponent::HasCurrentAnimationMotionUpdate() const
{
    CustomSceneNodeAnimatorSet* player = activeCommonSet == 0 ? commonSetA : commonSetB;
    return player != nullptr && player->getMotionParam() != 0;
}

void NPCAnimationComponent::ShootAnimStart(const char* name, bool loop, float speed, float weight)
{
    // The controller right after the root mixes in shooting; its child 1 carries the weight of the
    // shoot clip.
    const std::size_t k = static_cast<std::size_t>(rootControllerIndex + 1);
    if (k >= controllers.size() || shootSet == nullptr)
        return;
    shootSet->setAnimation(name, loop, speed);
    // With a transition time of 0 the weight set next applies at once instead of fading in.
    controllers[k]->setTransition(1, 0);
    controllers[k]->setWeight(1, weight);
}

void NPCAnimationComponent::ShootAnimStop()
{
    const std::size_t k = static_cast<std::size_t>(rootControllerIndex + 1);
    if (k >= controllers.size())
        return;
    // Only the weight is removed; the shoot set keeps its clip, so `shootSet` need not be checked
    // here.
    controllers[k]->setTransition(1, 0);
    controllers[k]->setWeight(1, 0.0f);
}

void NPCAnimationComponent::StartHurtAnim(int kind)
{
    if (kind < 0 || kind >= kHurtKindCount)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "NPCAnimationComponent: hurt kind %d unknown, the common hurt clips play",
                                  kind);
        kind = 0;
    }
    // The hurt controller is the second after the root, next to the one used for shooting.
    const std::size_t k = static_cast<std::size_t>(rootControllerIndex + 2);
    if (k >= controllers.size() || sets.size() <= static_cast<std::size_t>(kHurtSet))
        return;
    const int r = random(2);
    // Each kind has two neighbouring names and `r` picks one: kind 3 plays entry 6 or 7.
    sets[kHurtSet]->setAnimation(NPC_HURT_ANIM_NAMES[2 * kind + r], false, 1.0f);
    controllers[k]->setTransition(1, 0);
    controllers[k]->setWeight(1, 1.0f);
}

bool NPCAnimationComponent::IsDieAnimation(const char* name)
{
    // The text may stand anywhere in the name but must match in case: "a_die_b" counts, "a_Die"
    // does not.
    return name != nullptr && std::strstr(name, "_die") != nullptr;
}

bool NPCAnimationComponent::IsHitAnimation(const char* name)
{
    return name != nullptr &&
           (std::strstr(name, "_single_hit") != nullptr || std::strstr(name, "_shotgun_hit") != nullptr);
}

void NPCAnimationComponent::SaveSave(CMemoryStream* stream)
{
    // No counts are written, so a block fits only a tree with the same number and order of
    // controllers and sets. `SaveLoad` must read the fields in exactly this order.
    for (BlendController* controller : controllers)
        controller->SerializeWeights(stream);
    for (CustomSceneNodeAnimatorSet* set : sets)
    {
        vitrel::collada::CTimelineController* timeline = set->getTimeline();
        stream->WriteInt(set->getClipId());
        stream->WriteBool(timeline != nullptr && timeline->getLoop());
        // A set without a timeline is saved as not looping at speed 1.
        stream->WriteFloat(timeline != nullptr ? timeline->getScale() : 1.0f);
        stream->WriteInt(set->getMotionParam());
    }
}

void NPCAnimationComponent::SaveLoad(CMemoryStream* stream)
{
    for (BlendController* controller : controllers)
    {
        if (!controller->DeserializeWeights(stream))
        {
            vitrel::os::Printer::log("NPCAnimationComponent: checkpoint weights cut off", vitrel::ELL_ERROR);
            // The clips are skipped as well, since they follow the weights in the stream.
            // Controllers read before the cut keep their restored weights.
            return;
        }
    }
    for (CustomSceneNodeAnimatorSet* set : sets)
    {
        int clipId = 0;
        bool loop = false;
        float speed = 1.0f;
        int bits = 0;
        // All four values are read before the set is touched, so a cut never leaves a set half
        // restored; the sets before it stay restored.
        if (!stream->Read(clipId) || !stream->Read(loop) || !stream->Read(speed) || !stream->Read(bits))
        {
            vitrel::os::Printer::log("NPCAnimationComponent: checkpoint clips cut off", vitrel::ELL_ERROR);
            return;
        }
        set->setAnimation(clipId, loop, speed);
        set->setMotionParam(bits);
    }
}
