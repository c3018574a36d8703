#pragma once

// Builds the logical animation tree of a body animation component from a table of state layers:
// the clip sets, the weight-only layer blenders and their controllers, the state root, the five
// flat slots, and the evaluated graph of additive shooting and hurt layers under the torso mixer.
// Shared by the player's and the non-player characters' components. Game thread only.

#include "engine/scene/ITimelineController.h"

#include <string>
#include <vector>

class CustomSceneNodeAnimatorSet;
class PlayerAnimationComponent;

namespace animtree
{

/// One state layer: a weight-only blender over consecutive tree sets.
struct LayerLayout
{
    int firstSet;
    int setCount;
    /// −1: none.
    int syncGroup;
    /// Transition of each input; 0 immediate.
    int transitionMs;
    /// Initial target weight of each input.
    float inputWeight;
    /// Motion extraction bits of the layer's sets; −1 keeps the default.
    int motionBits;
};

/// Where the special sets of a tree stand.
struct TreeLayout
{
    const LayerLayout* layers;
    int layerCount;
    /// Sets named from the weapon or move tables.
    int stateSetCount;
    /// The two full-body clip players.
    int commonSetA;
    int commonSetB;
    /// First of the free-look jump sets; −1 none.
    int freeLookJumpFirstSet;
    /// Transition of the state root's inputs.
    int rootTransitionMs;
    /// The component's bone for root motion, and whether the sets also track it as rotation node.
    const char* motionNode;
    bool rotationNodeToo;
    /// Used when the model lacks `motionNode`; null for none.
    const char* fallbackMotionNode;
    /// The hurt set's end stops its layer (player); else it holds its last frame (NPC).
    bool hurtStopsItsLayer;
    /// The free-look jump layer and its initial input weights; −1 and null for none.
    int freeLookJumpLayer;
    const float* freeLookJumpWeights;
};

using EndCallback = void (*)(vitrel::scene::ITimelineController*, void*);

/// Opens every non-empty file as an animation library of a new compiled animation set.
void OpenLibraries(PlayerAnimationComponent& c, const std::vector<std::string>& files);

/// A new tree set over the component's animation set, with `endCallback` on its timeline and the
/// component's clip-event callback.
CustomSceneNodeAnimatorSet* NewSet(PlayerAnimationComponent& c, EndCallback endCallback);

/// The torso mask of the upper body.
void BuildTorsoFilter(PlayerAnimationComponent& c);

/// Builds the tree of `layout` on `c` (whose old tree is released and whose libraries are open),
/// binds the mixer to the node and finds the head bone. The sets start without clips.
void Build(PlayerAnimationComponent& c, const TreeLayout& layout);

/// Index of the state layer whose blender plays `set` as input 0; −1 none.
int LayerOfSet(const PlayerAnimationComponent& c, const CustomSceneNodeAnimatorSet* set);

} // namespace animtree
