/*
 * Turns a table of state layers into the graph of animators that moves a body. Build makes two
 * halves: tree sets grouped under weight-only layer blenders and a state root, and an evaluated
 * chain that runs from the flat sets through shooting and hurt to the torso mixer bound to the
 * scene node. Both halves are kept on the component, in lists whose positions carry meaning:
 * blender k and controller k belong to layer k, and the root follows at layerCount. OpenLibraries
 * has to come before Build, because each set is created over the component's animation set.
 */
#include "game/actors/AnimationTreeBuilder.h"

#include "engine/collada/CAnimationSet.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CTimelineController.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/BlendController.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "game/actors/PlayerAnimationComponent.h"

#include <algorithm>

namespace animtree
{

void OpenLibraries(PlayerAnimationComponent& c, const std::vector<std::string>& files)
{
    c.animationSet.reset(new vitrel::collada::CAnimationSet(), false);
    for (const std::string& file : files)
    {
        if (file.empty())
            continue;
        vitrel::collada::CColladaDatabase database(file.c_str(),
                                                   &vitrel::collada::CColladaDatabase::DefaultFactory);
        if (database.getRoot() == nullptr)
        {
            vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                      "Body animation: animation library \"%s\" does not load", file.c_str());
            // A library that fails to load costs just its own clips; the loop goes on with the
            // next file.
            continue;
        }
        c.animationSet->addAnimationLibrary(database);
    }
    // Compiled once, after the last library is in. With no usable file the component still ends up
    // with a compiled set that holds no library, not with null.
    c.animationSet->compile();
}

CustomSceneNodeAnimatorSet* NewSet(PlayerAnimationComponent& c, EndCallback endCallback)
{
    auto* set = new CustomSceneNodeAnimatorSet(c.animationSet);
    set->setClipEventCallback(&PlayerAnimationComponent::AnimationEventCallback, &c);
    if (vitrel::collada::CTimelineController* timeline = set->getTimeline())
    {
        timeline->m_endCallback = endCallback;
        // Both callbacks carry the bare component pointer, so the component has to outlive the
        // callbacks of its sets.
        timeline->m_callbackData = &c;
    }
    return set;
}

void BuildTorsoFilter(PlayerAnimationComponent& c)
{
    struct Bone
    {
        const char* name;
        float weight;
    };
    // The weights rise up the spine, 0 at Spine, 0.5 at Spine1 and 1 from the neck, head and arms
    // on, so the torso clip takes over gradually instead of breaking at one joint. Build hands
    // this list to the mixer for its input 1, the torso set.
    static const Bone kBones[] = {
        {"Bip01_Spine-node", 0.0f},      {"Bip01_Spine1-node", 0.5f},     {"Bip01_Head-node", 1.0f},
        {"Bip01_Neck-node", 1.0f},       {"Bip01_Prop1-node", 1.0f},      {"Bip01_Prop2-node", 1.0f},
        {"Bip01_L_Clavicle-node", 1.0f}, {"Bip01_L_Finger0-node", 1.0f},  {"Bip01_L_Finger01-node", 1.0f},
        {"Bip01_L_Finger1-node", 1.0f},  {"Bip01_L_Finger11-node", 1.0f}, {"Bip01_L_Finger2-node", 1.0f},
        {"Bip01_L_Finger21-node", 1.0f}, {"Bip01_L_Forearm-node", 1.0f},  {"Bip01_L_Hand-node", 1.0f},
        {"Bip01_L_UpperArm-node", 1.0f}, {"Bip01_R_Clavicle-node", 1.0f}, {"Bip01_R_Finger0-node", 1.0f},
        {"Bip01_R_Finger01-node", 1.0f}, {"Bip01_R_Finger1-node", 1.0f},  {"Bip01_R_Finger11-node", 1.0f},
        {"Bip01_R_Finger2-node", 1.0f},  {"Bip01_R_Finger21-node", 1.0f}, {"Bip01_R_Forearm-node", 1.0f},
        {"Bip01_R_Hand-node", 1.0f},     {"Bip01_R_UpperArm-node", 1.0f},
    };
    // Without this a second build on the same component would append the bones again and double
    // the mask.
    c.torsoFilter.clear();
    for (const Bone& bone : kBones)
    {
        CContainerFilterNode node;
        node.nodeName = bone.name;
        node.weight = bone.weight;
        c.torsoFilter.push_back(node);
    }
}

namespace
{

BlendController* NewController(PlayerAnimationComponent& c, CustomSceneNodeAnimatorBlender* blender)
{
    // The blender must already have its inputs: init reads their number once, and setWeight
    // ignores an index beyond it. The controller is appended, so the order of calls fixes its
    // index in c.controllers.
    auto* controller = new BlendController();
    controller->init(blender, &c);
    c.controllers.push_back(controller);
    return controller;
}

} // namespace

void Build(PlayerAnimationComponent& c, const TreeLayout& layout)
{
    using P = PlayerAnimationComponent;
    BuildTorsoFilter(c);

    // Tree sets: the state sets, the two full-body players, the free-look jump sets (player only),
    // then the shooting, hurt and torso sets.
    int treeSetCount = 0;
    // The largest end of a layer counts, so layers may stand in any order. Layers of 3 sets from 0
    // and 2 sets from 3 give max(3, 5) = 5 tree sets; shooting is then set 5, hurt 6, torso 7, and
    // 8 sets are made.
    for (int k = 0; k < layout.layerCount; ++k)
        treeSetCount = std::max(treeSetCount, layout.layers[k].firstSet + layout.layers[k].setCount);
    const int shootIndex = treeSetCount;
    const int totalSets = treeSetCount + 3;
    for (int i = 0; i < totalSets; ++i)
    {
        // The default for a set that matches no case below, which covers the state sets and the
        // free-look jump sets.
        EndCallback callback = &P::StateAnimFinishedCallback;
        if (i == layout.commonSetA)
            callback = &P::CustomAnim1FinishedCallback;
        else if (i == layout.commonSetB)
            callback = &P::CustomAnim2FinishedCallback;
        else if (i == shootIndex)
            callback = &P::ShootAnimFinishedCallback;
        else if (i == shootIndex + 1)
            callback =
                layout.hurtStopsItsLayer ? &P::HurtAnimFinishedCallback : &P::StateAnimFinishedCallback;
        else if (i == shootIndex + 2)
            callback = &P::TorsoAnimFinishedCallback;
        // The indices in the layout count from 0, so c.sets has to be empty on entry; leftovers
        // would shift each set that is looked up below.
        c.sets.push_back(NewSet(c, callback));
    }
    c.setCount = totalSets;
    c.stateSetCount = layout.stateSetCount;
    // Both common indices must lie within the sets just made. Unlike freeLookJumpFirstSet they
    // have no −1 for none.
    c.commonSetA = c.sets[static_cast<std::size_t>(layout.commonSetA)];
    c.commonSetB = c.sets[static_cast<std::size_t>(layout.commonSetB)];
    c.freeLookJumpFirstSet = layout.freeLookJumpFirstSet;
    c.shootSet = c.sets[static_cast<std::size_t>(shootIndex)];
    CustomSceneNodeAnimatorSet* hurtSet = c.sets[static_cast<std::size_t>(shootIndex + 1)];
    c.torsoSet = c.sets[static_cast<std::size_t>(shootIndex + 2)];

    // The root bone: on the component and every set.
    const char* motion = layout.motionNode;
    // The fallback is taken when a node is present and lacks the first bone. Without a scene node
    // nothing can be looked up, and the first name stays.
    if (c.sceneNode != nullptr && c.sceneNode->getSceneNodeFromUID(motion) == nullptr &&
        layout.fallbackMotionNode)
        motion = layout.fallbackMotionNode;
    c.SetMotionNode(motion);
    if (layout.rotationNodeToo)
        c.SetRotationNode(motion);
    for (CustomSceneNodeAnimatorSet* set : c.sets)
    {
        set->setMotionNode(motion);
        if (layout.rotationNodeToo)
            set->setRotationNode(motion);
    }

    // State layers: weight-only blenders over their sets, each with its controller.
    for (int k = 0; k < layout.layerCount; ++k)
    {
        const LayerLayout& layer = layout.layers[k];
        auto* blender = new CustomSceneNodeAnimatorBlender();
        for (int i = 0; i < layer.setCount; ++i)
        {
            CustomSceneNodeAnimatorSet* set = c.sets[static_cast<std::size_t>(layer.firstSet + i)];
            if (layer.motionBits >= 0)
                set->setMotionParam(layer.motionBits);
            blender->addAnimator(set);
        }
        blender->fakeCompile();
        c.blenders.push_back(blender);
        BlendController* controller = NewController(c, blender);
        controller->setSyncGroup(layer.syncGroup);
        for (int i = 0; i < layer.setCount; ++i)
        {
            controller->setTransition(i, layer.transitionMs);
            // The same weight goes to the controller as target and to the blender as current
            // weight, so the first update finds nothing to fade.
            controller->setWeight(i, layer.inputWeight);
            blender->setWeight(i, layer.inputWeight);
        }
    }
    // Runs after the layers are built, because it overwrites the inputWeight they were given. The
    // array needs one entry for each input of that layer.
    if (layout.freeLookJumpWeights != nullptr && layout.freeLookJumpLayer >= 0)
    {
        BlendController* controller = c.controllers[static_cast<std::size_t>(layout.freeLookJumpLayer)];
        for (int i = 0; i < controller->getChildCount(); ++i)
        {
            controller->setWeight(i, layout.freeLookJumpWeights[i]);
            c.blenders[static_cast<std::size_t>(layout.freeLookJumpLayer)]->setWeight(
                i, layout.freeLookJumpWeights[i]);
        }
    }

    // The state root over every layer.
    auto* root = new CustomSceneNodeAnimatorBlender();
    for (int k = 0; k < layout.layerCount; ++k)
        root->addAnimator(c.blenders[static_cast<std::size_t>(k)]);
    root->fakeCompile();
    c.blenders.push_back(root);
    BlendController* rootController = NewController(c, root);
    // One controller was pushed for each layer, so the root's index equals the layer count.
    // LayerOfSet uses it as the end of its search.
    c.rootControllerIndex = layout.layerCount;
    for (int k = 0; k < layout.layerCount; ++k)
    {
        // The parent link lets a layer search the other layers for a clip of its sync group, since
        // the search starts at the topmost controller.
        c.controllers[static_cast<std::size_t>(k)]->setParent(rootController);
        rootController->setTransition(k, layout.rootTransitionMs);
        rootController->setWeight(k, 0.0f);
    }

    // Tree sets only carry timing; the five flat sets are what the state layers evaluate.
    for (int i = 0; i < treeSetCount; ++i)
        c.sets[static_cast<std::size_t>(i)]->removeBuffers();
    // Stays out of c.blenders and gets no controller; an entry there would break the match between
    // blender and controller indices.
    c.flatBlender = new CustomSceneNodeAnimatorBlender();
    c.flatSets.clear();
    for (int i = 0; i < P::kFlatSlots; ++i)
    {
        CustomSceneNodeAnimatorSet* flat = NewSet(c, &P::StateAnimFinishedCallback);
        // The flat sets are not in c.sets, so the loop above that sets the motion node did not
        // reach them.
        flat->setMotionNode(motion);
        if (layout.rotationNodeToo)
            flat->setRotationNode(motion);
        c.flatSets.push_back(flat);
        c.flatBlender->addAnimator(flat);
    }
    c.flatBlender->compile();
    c.flatSources.assign(P::kFlatSlots, nullptr);

    // Shooting and hurt: additive layers relative to their clips' first frame.
    auto* shooting = new CustomSceneNodeAnimatorBlender();
    // Input 0 is the chain so far and input 1 the new layer. Hurt and the mixer follow the same
    // order, which lets one loop below set the weights of all three.
    shooting->addAnimator(c.flatBlender);
    shooting->addAnimator(c.shootSet);
    shooting->compile();
    shooting->setAdditiveAnimator(true);
    c.shootSet->setDeltaAnimator(true);
    c.blenders.push_back(shooting);
    auto* hurt = new CustomSceneNodeAnimatorBlender();
    hurt->addAnimator(shooting);
    hurt->addAnimator(hurtSet);
    hurt->compile();
    hurt->setAdditiveAnimator(true);
    hurtSet->setDeltaAnimator(true);
    c.blenders.push_back(hurt);

    // Torso: the upper body over everything else, through the mask.
    auto* mixer = new CustomSceneNodeAnimatorMixer();
    mixer->addAnimator(hurt);
    mixer->addAnimator(c.torsoSet);
    mixer->compile();
    mixer->AddFilter(1, c.torsoFilter);
    c.torsoSet->CompileFilter(c.torsoFilter, c.torsoSet);
    c.mixers.push_back(mixer);
    // The mixer is listed in both c.mixers and c.blenders; the extra reference covers the second
    // entry.
    mixer->grab();
    c.blenders.push_back(mixer);

    // The same order as these blenders were pushed, so each controller gets the index of its
    // blender.
    for (CustomSceneNodeAnimatorBlender* blender :
         {shooting, hurt, static_cast<CustomSceneNodeAnimatorBlender*>(mixer)})
    {
        BlendController* controller = NewController(c, blender);
        // The chain below passes at full weight, and shooting, hurt and torso add nothing until
        // their input 1 is raised.
        controller->setWeight(0, 1.0f);
        controller->setWeight(1, 0.0f);
        blender->setWeight(0, 1.0f);
        blender->setWeight(1, 0.0f);
    }
    // Layers, root and the three upper blenders: 4 layers give 4 + 1 + 3 = 8. The flat blender is
    // not counted.
    c.blenderCount = static_cast<int>(c.controllers.size());

    c.rootAnimator = mixer;
    if (c.sceneNode != nullptr)
    {
        mixer->onBind(c.sceneNode);
        c.headNode = c.sceneNode->getSceneNodeFromUID("Bip01_Head-node");
    }
}

int LayerOfSet(const PlayerAnimationComponent& c, const CustomSceneNodeAnimatorSet* set)
{
    if (set == nullptr)
        return -1;
    // Ends before the root's index, so the root, shooting, hurt and mixer blenders are not
    // considered. The size test keeps the index inside a shorter list.
    for (int k = 0; k < c.rootControllerIndex && k < static_cast<int>(c.blenders.size()); ++k)
        if (c.blenders[static_cast<std::size_t>(k)] != nullptr &&
            c.blenders[static_cast<std::size_t>(k)]->getInput(0) == set)
            return k;
    return -1;
}

} // namespace animtree
