// The skinned characters of the demo set: a biped skeleton, boxes weighted to its bones and body
// clips laid one after another on one timeline.
#include "tools/demodata/actors/BoxMesh.h"
#include "tools/demodata/actors/Meshes.h"
#include "tools/vdae/VdaeAnimations.h"
#include "tools/vdae/VdaeControllers.h"
#include "tools/vdae/VdaeGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace demodata
{

using testsupport::VdaeAnimation;
using testsupport::VdaeAnimationLibrary;
using testsupport::VdaeNode;

namespace
{

constexpr float kPi = 3.14159265358979f;

/// A bone: its id, its parent's index (−1 for the root) and its offset from the parent.
struct Bone
{
    const char* id;
    int parent;
    float offset[3];
};

// Z up, facing +Y, the left side at −X. The root stands on the floor; the pelvis is where the
// legs meet.
const Bone kBones[] = {
    {"Bip01-node", -1, {0, 0, 0}},
    {"Bip01_Pelvis-node", 0, {0, 0, 95}},
    {"Bip01_Spine-node", 1, {0, 0, 10}},
    {"Bip01_Spine1-node", 2, {0, 0, 25}},
    {"Bip01_Neck-node", 3, {0, 0, 25}},
    {"Bip01_Head-node", 4, {0, 0, 8}},
    {"Bip01_L_UpperArm-node", 3, {-22, 0, 20}},
    {"Bip01_L_Forearm-node", 6, {0, 0, -30}},
    {"Bip01_L_Hand-node", 7, {0, 0, -25}},
    {"Bip01_Prop2-node", 8, {0, 6, -6}},
    {"Bip01_R_UpperArm-node", 3, {22, 0, 20}},
    {"Bip01_R_Forearm-node", 10, {0, 0, -30}},
    {"Bip01_R_Hand-node", 11, {0, 0, -25}},
    {"Bip01_Prop1-node", 12, {0, 6, -6}},
    {"Bip01_L_Thigh-node", 1, {-10, 0, -5}},
    {"Bip01_L_Calf-node", 14, {0, 0, -45}},
    {"Bip01_R_Thigh-node", 1, {10, 0, -5}},
    {"Bip01_R_Calf-node", 16, {0, 0, -45}},
};
constexpr int kBoneCount = static_cast<int>(sizeof kBones / sizeof kBones[0]);

enum BoneIndex
{
    kRoot = 0,
    kPelvis = 1,
    kSpine = 2,
    kSpine1 = 3,
    kNeck = 4,
    kHead = 5,
    kLUpperArm = 6,
    kLForearm = 7,
    kLHand = 8,
    kRUpperArm = 10,
    kRForearm = 11,
    kRHand = 12,
    kLThigh = 14,
    kLCalf = 15,
    kRThigh = 16,
    kRCalf = 17,
};

/// The head's own axes, as a quaternion (x, y, z, w) in its parent: turned by −90 degrees about Y, so
/// that its X axis runs up the neck and a turn about X turns the face left or right, as the head
/// turn of the player and of the soldiers expects of a character's head bone. Every other bone
/// keeps its parent's axes.
constexpr float kHalfRoot2 = 0.70710678f;
const std::array<float, 4> kHeadRest = {0.0f, -kHalfRoot2, 0.0f, kHalfRoot2};

/// The rest turn of `bone` in its parent.
std::array<float, 4> RestTurn(int bone)
{
    return bone == kHead ? kHeadRest : std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f};
}

/// A turn as the scene file stores it: the node and its rotation keys hold the quaternion of the
/// opposite turn (its conjugate), which is how the scene reads them back.
std::array<float, 4> Stored(const std::array<float, 4>& q)
{
    return {-q[0], -q[1], -q[2], q[3]};
}

/// The turn `first` then `second` (the Hamilton product second × first).
std::array<float, 4> Then(const std::array<float, 4>& first, const std::array<float, 4>& second)
{
    const float x1 = second[0], y1 = second[1], z1 = second[2], w1 = second[3];
    const float x2 = first[0], y2 = first[1], z2 = first[2], w2 = first[3];
    return {w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2, w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
            w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2};
}

/// Where a bone lies in the bind pose (only the head's axes are turned there, which does not move
/// the bones below it: it has none).
std::array<float, 3> BindPosition(int bone)
{
    std::array<float, 3> p{0, 0, 0};
    for (int b = bone; b >= 0; b = kBones[b].parent)
        for (int i = 0; i < 3; ++i)
            p[i] += kBones[b].offset[i];
    return p;
}

VdaeNode NodeTree(int bone)
{
    VdaeNode node;
    node.id = kBones[bone].id;
    node.sid = kBones[bone].id;
    node.name = kBones[bone].id;
    for (int i = 0; i < 3; ++i)
        node.position[i] = kBones[bone].offset[i];
    const std::array<float, 4> rest = Stored(RestTurn(bone));
    std::copy(rest.begin(), rest.end(), node.rotation);
    for (int child = 0; child < kBoneCount; ++child)
        if (kBones[child].parent == bone)
            node.children.push_back(NodeTree(child));
    return node;
}

// ---- Motions ----

enum class Motion
{
    Idle,
    Walk,
    Run,
    Shoot,
    Reload,
    Hurt,
    Death,
    /// The weapon change: the arms drop out of view and come back up with the other weapon.
    Swap,
    /// A reload step that is not a whole reload (the shotgun's pump and its last shell).
    Pump
};

enum class Heading
{
    Forward,
    Backward,
    Left,
    Right
};

struct Segment
{
    Motion motion;
    Heading heading;
    std::int32_t length;
    /// Units the pelvis is lowered by in a crouch (0 standing). The crouched view drops from 175
    /// to 100 units over the feet when still and to 125 when moving: the body drops as far, so
    /// that the arms keep their place in the view.
    float drop = 0.0f;
};

constexpr float kCrouchStillDrop = 75.0f;
constexpr float kCrouchMovingDrop = 50.0f;
/// Units the pelvis comes down by in a death: from its 95 over the feet to 11, where the body
/// lying on its back (the torso 22 units thick, the legs 14) rests on the floor.
constexpr float kDeathDrop = 84.0f;

/// How far a death's fall has come at `phase` (0 to 1) of its clip: down in the first two thirds,
/// lying still after.
float Fallen(float phase)
{
    return std::min(1.0f, phase * 1.5f);
}

const Segment kSegments[] = {
    {Motion::Idle, Heading::Forward, 1000},
    {Motion::Walk, Heading::Forward, 1000},
    {Motion::Walk, Heading::Backward, 1000},
    {Motion::Walk, Heading::Left, 1000},
    {Motion::Walk, Heading::Right, 1000},
    {Motion::Run, Heading::Forward, 600},
    {Motion::Run, Heading::Backward, 600},
    {Motion::Run, Heading::Left, 600},
    {Motion::Run, Heading::Right, 600},
    {Motion::Shoot, Heading::Forward, 300},
    {Motion::Reload, Heading::Forward, 1500},
    {Motion::Hurt, Heading::Forward, 500},
    {Motion::Death, Heading::Forward, 1200},
    {Motion::Swap, Heading::Forward, 600},
    {Motion::Pump, Heading::Forward, 500},
    // Crouched: still, moving, firing.
    {Motion::Idle, Heading::Forward, 1000, kCrouchStillDrop},
    {Motion::Walk, Heading::Forward, 1000, kCrouchMovingDrop},
    {Motion::Walk, Heading::Backward, 1000, kCrouchMovingDrop},
    {Motion::Walk, Heading::Left, 1000, kCrouchMovingDrop},
    {Motion::Walk, Heading::Right, 1000, kCrouchMovingDrop},
    {Motion::Shoot, Heading::Forward, 300, kCrouchStillDrop},
};
constexpr int kSegmentCount = static_cast<int>(sizeof kSegments / sizeof kSegments[0]);

bool Has(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

/// The segment a clip name plays: the motion its words name, in the direction they name, crouched
/// when they name a crouch (a crouched run is the crouched walk; a motion with no crouched form
/// plays standing).
int SegmentOf(const std::string& name)
{
    const bool crouched = Has(name, "kneel") || Has(name, "crouch");
    Motion motion = Motion::Idle;
    if (Has(name, "death") || Has(name, "die") || Has(name, "dead"))
        motion = Motion::Death;
    else if (Has(name, "hurt") || Has(name, "hit"))
        motion = Motion::Hurt;
    else if (Has(name, "weapon_change"))
        motion = Motion::Swap;
    else if (Has(name, "shoot_reload") || Has(name, "reload_end") || Has(name, "pump"))
        motion = Motion::Pump;
    else if (Has(name, "reload"))
        motion = Motion::Reload;
    else if (Has(name, "shoot") || Has(name, "fire") || Has(name, "shot"))
        motion = Motion::Shoot;
    else if (Has(name, "run") || Has(name, "sprint") || Has(name, "roll") || Has(name, "jump"))
        motion = Motion::Run;
    else if (Has(name, "walk") || Has(name, "strafe"))
        motion = Motion::Walk;
    Heading heading = Heading::Forward;
    if (Has(name, "left") || Has(name, "lft"))
        heading = Heading::Left;
    else if (Has(name, "right") || Has(name, "rht"))
        heading = Heading::Right;
    else if (Has(name, "back") || Has(name, "bckwds") || Has(name, "bkwds") || Has(name, "bck"))
        heading = Heading::Backward;
    if (crouched && motion == Motion::Run)
        motion = Motion::Walk;
    for (const bool low : {crouched, false})
        for (int s = 0; s < kSegmentCount; ++s)
            if (kSegments[s].motion == motion && (kSegments[s].drop > 0.0f) == low &&
                (kSegments[s].heading == heading || (motion != Motion::Walk && motion != Motion::Run)))
                return s;
    return 0;
}

/// The first segment of `motion`.
int SegmentOfMotion(Motion motion)
{
    for (int s = 0; s < kSegmentCount; ++s)
        if (kSegments[s].motion == motion)
            return s;
    return 0;
}

/// Units the root travels over a segment, in the body's frame (+Y ahead).
std::array<float, 3> Travel(const Segment& segment)
{
    const float distance = segment.motion == Motion::Walk  ? 150.0f
                           : segment.motion == Motion::Run ? 210.0f
                                                           : 0.0f;
    switch (segment.heading)
    {
    case Heading::Backward:
        return {0, -distance, 0};
    case Heading::Left:
        return {-distance, 0, 0};
    case Heading::Right:
        return {distance, 0, 0};
    default:
        return {0, distance, 0};
    }
}

/// A turn of `angle` radians about the X axis (x, y, z, w): bends a limb ahead (+) or back (−).
std::array<float, 4> Pitch(float angle)
{
    return {std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f)};
}

/// The turn about X of `bone` at `phase` (0 to 1) of `segment`.
float BoneAngle(int bone, const Segment& segment, float phase)
{
    const float swing = std::sin(phase * 2.0f * kPi);
    if (segment.drop > 0.0f && (bone == kLThigh || bone == kRThigh || bone == kLCalf || bone == kRCalf))
    {
        // Crouched, the legs fold: the thighs reach ahead and the calves back under the body,
        // sitting on the heels when still, and stepping a little while moving.
        const bool thigh = bone == kLThigh || bone == kRThigh;
        if (segment.motion != Motion::Walk)
            return thigh ? 1.2f : -2.77f;
        const float step = bone == kLThigh ? 0.2f * swing : bone == kRThigh ? -0.2f * swing : 0.0f;
        return thigh ? 1.2f + step : -2.2f;
    }
    switch (segment.motion)
    {
    case Motion::Idle:
        return bone == kSpine1 ? 0.03f * swing : 0.0f;
    case Motion::Walk:
    case Motion::Run:
    {
        const float amplitude = segment.motion == Motion::Run ? 0.6f : 0.35f;
        if (bone == kLThigh || bone == kRUpperArm)
            return amplitude * swing;
        if (bone == kRThigh || bone == kLUpperArm)
            return -amplitude * swing;
        if (bone == kLCalf || bone == kRCalf)
            return -0.3f * std::fabs(swing);
        return 0.0f;
    }
    case Motion::Shoot:
        // Arms raised ahead, a kick at the start.
        if (bone == kRUpperArm || bone == kLUpperArm)
            return 1.4f + 0.15f * (1.0f - phase);
        return 0.0f;
    case Motion::Swap:
        // From the aim down out of view at the middle, and back up.
        if (bone == kRUpperArm || bone == kLUpperArm)
            return 1.4f * std::fabs(std::cos(phase * kPi));
        return 0.0f;
    case Motion::Reload:
    case Motion::Pump:
        if (bone == kLUpperArm)
            return 0.8f + 0.4f * swing;
        if (bone == kRUpperArm)
            return 1.0f;
        return 0.0f;
    case Motion::Hurt:
        return bone == kSpine ? -0.4f * std::sin(phase * kPi) : 0.0f;
    case Motion::Death:
        // Falls on the back and stays there.
        if (bone == kPelvis)
            return -1.5f * Fallen(phase);
        return 0.0f;
    }
    return 0.0f;
}

VdaeAnimationLibrary Animations(const std::vector<std::string>& clipNames)
{
    constexpr int kKeysPerSegment = 5;
    std::vector<std::int32_t> times;
    std::vector<std::int32_t> starts;
    std::int32_t start = 0;
    for (const Segment& segment : kSegments)
    {
        starts.push_back(start);
        for (int k = 0; k < kKeysPerSegment; ++k)
            times.push_back(start + segment.length * k / (kKeysPerSegment - 1));
        start += segment.length + 1;
    }
    VdaeAnimationLibrary library;
    library.defaultClip = {"", 0, start - 1};

    // The root's position: from its bind place ahead by the segment's travel.
    std::vector<float> root;
    for (const Segment& segment : kSegments)
    {
        const std::array<float, 3> travel = Travel(segment);
        for (int k = 0; k < kKeysPerSegment; ++k)
        {
            const float phase = static_cast<float>(k) / (kKeysPerSegment - 1);
            for (int i = 0; i < 3; ++i)
                root.push_back(travel[i] * phase);
        }
    }
    VdaeAnimation rootTrack;
    rootTrack.id = "Bip01-node-position";
    rootTrack.target = kBones[kRoot].id;
    rootTrack.type = 1;
    rootTrack.components = 3;
    rootTrack.msKeys(times).values(root);
    library.animations.push_back(rootTrack);

    // The pelvis's place over the root: lowered through a crouched segment, and down to the floor
    // as the body falls in a death.
    std::vector<float> pelvis;
    for (const Segment& segment : kSegments)
        for (int k = 0; k < kKeysPerSegment; ++k)
        {
            const float phase = static_cast<float>(k) / (kKeysPerSegment - 1);
            const float drop = segment.motion == Motion::Death ? kDeathDrop * Fallen(phase) : segment.drop;
            pelvis.insert(pelvis.end(), {kBones[kPelvis].offset[0], kBones[kPelvis].offset[1],
                                         kBones[kPelvis].offset[2] - drop});
        }
    VdaeAnimation pelvisTrack;
    pelvisTrack.id = std::string(kBones[kPelvis].id) + "-position";
    pelvisTrack.target = kBones[kPelvis].id;
    pelvisTrack.type = 1;
    pelvisTrack.components = 3;
    pelvisTrack.msKeys(times).values(pelvis);
    library.animations.push_back(pelvisTrack);

    for (int bone = 1; bone < kBoneCount; ++bone)
    {
        std::vector<float> turns;
        for (const Segment& segment : kSegments)
            for (int k = 0; k < kKeysPerSegment; ++k)
            {
                // The clip's turn about the parent's X after the bone's own rest turn, as stored:
                // the stored quaternions compose in the opposite order.
                const std::array<float, 4> q =
                    Then(Pitch(BoneAngle(bone, segment, static_cast<float>(k) / (kKeysPerSegment - 1))),
                         Stored(RestTurn(bone)));
                turns.insert(turns.end(), q.begin(), q.end());
            }
        VdaeAnimation track;
        track.id = std::string(kBones[bone].id) + "-rotation";
        track.target = kBones[bone].id;
        track.type = 5;
        track.components = 4;
        track.msKeys(times).values(turns);
        library.animations.push_back(track);
    }

    // The events the game waits for, on the timeline of the clips that carry them: the weapon
    // change swaps the weapon midway, with the hands out of view; a reload loads the weapon near
    // its end, once the magazine is in. Every clip over a segment shares its events.
    const int swap = SegmentOfMotion(Motion::Swap);
    const int reload = SegmentOfMotion(Motion::Reload);
    library.hasEvents = true;
    library.events.keys = {
        {starts[static_cast<std::size_t>(reload)] + kSegments[reload].length * 9 / 10, {"RELOAD_END"}},
        {starts[static_cast<std::size_t>(swap)] + kSegments[swap].length / 2, {"WEAPON_SWAP"}},
    };
    std::sort(library.events.keys.begin(), library.events.keys.end(),
              [](const testsupport::VdaeEventKey& a, const testsupport::VdaeEventKey& b)
              { return a.time < b.time; });

    // Each name once, in a stable order.
    std::map<std::string, int> clips;
    for (const std::string& name : clipNames)
        if (!name.empty())
            clips.emplace(name, SegmentOf(name));
    for (const auto& [name, segment] : clips)
        library.clips.push_back({name, starts[static_cast<std::size_t>(segment)],
                                 starts[static_cast<std::size_t>(segment)] + kSegments[segment].length});
    return library;
}

// ---- The skinned mesh ----

/// A box of a body part, in bind-pose space, following one bone.
struct Part
{
    int bone;
    std::array<float, 3> min;
    std::array<float, 3> max;
    Colour CharacterLook::*colour;
};

std::vector<Part> Parts(bool armsOnly)
{
    const auto at = [](int bone, float dx0, float dy0, float dz0, float dx1, float dy1, float dz1,
                       Colour CharacterLook::*colour)
    {
        const std::array<float, 3> p = BindPosition(bone);
        return Part{bone, {p[0] + dx0, p[1] + dy0, p[2] + dz0}, {p[0] + dx1, p[1] + dy1, p[2] + dz1}, colour};
    };
    std::vector<Part> parts = {
        at(kLUpperArm, -5, -5, -30, 5, 5, 2, &CharacterLook::arms),
        at(kLForearm, -4, -4, -25, 4, 4, 0, &CharacterLook::arms),
        at(kLHand, -3, -4, -9, 3, 4, 0, &CharacterLook::skin),
        at(kRUpperArm, -5, -5, -30, 5, 5, 2, &CharacterLook::arms),
        at(kRForearm, -4, -4, -25, 4, 4, 0, &CharacterLook::arms),
        at(kRHand, -3, -4, -9, 3, 4, 0, &CharacterLook::skin),
    };
    if (armsOnly)
        return parts;
    const std::vector<Part> body = {
        at(kPelvis, -16, -9, -8, 16, 9, 10, &CharacterLook::legs),
        at(kSpine, -17, -10, 0, 17, 10, 25, &CharacterLook::torso),
        at(kSpine1, -20, -11, 0, 20, 11, 27, &CharacterLook::torso),
        at(kNeck, -5, -5, 0, 5, 5, 8, &CharacterLook::skin),
        at(kHead, -10, -11, 0, 10, 11, 24, &CharacterLook::skin),
        at(kLThigh, -7, -7, -45, 7, 7, 0, &CharacterLook::legs),
        at(kLCalf, -6, -6, -45, 6, 8, 0, &CharacterLook::legs),
        at(kRThigh, -7, -7, -45, 7, 7, 0, &CharacterLook::legs),
        at(kRCalf, -6, -6, -45, 6, 8, 0, &CharacterLook::legs),
    };
    parts.insert(parts.end(), body.begin(), body.end());
    return parts;
}

} // namespace

std::vector<std::uint8_t> BuildCharacter(const CharacterLook& look, const std::vector<std::string>& clipNames)
{
    BoxMesh mesh("body");
    std::vector<testsupport::VdaeInfluence> influences;
    for (const Part& part : Parts(look.armsOnly))
    {
        mesh.Box(part.min, part.max, look.*part.colour);
        testsupport::VdaeInfluence influence;
        influence.joints[0] = static_cast<std::uint8_t>(part.bone);
        influence.weights[0] = 1.0f;
        influences.insert(influences.end(), BoxMesh::kVerticesPerBox, influence);
    }

    testsupport::VdaeController controller;
    controller.skin.id = "body-skin";
    controller.skin.source = "#body";
    controller.skin.maxInfluences = 1;
    controller.skin.influences = influences;
    for (int bone = 0; bone < kBoneCount; ++bone)
    {
        controller.skin.jointNames.push_back(kBones[bone].id);
        // The inverse of the bone's bind place: back to the origin, then its rest turn undone. The
        // rows r0, r1, r2 of the rest turn (the images of X, Y and Z) become its columns, and the
        // translation is −(p · r0, p · r1, p · r2).
        const std::array<float, 3> p = BindPosition(bone);
        const std::array<float, 4> q = RestTurn(bone);
        const float x = q[0], y = q[1], z = q[2], w = q[3];
        const float r[3][3] = {{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w},
                               {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * x * w + 2 * y * z},
                               {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y}};
        const auto dot = [&](int row) { return p[0] * r[row][0] + p[1] * r[row][1] + p[2] * r[row][2]; };
        controller.skin.inverseBindMatrices.push_back({r[0][0], r[1][0], r[2][0], 0, r[0][1], r[1][1],
                                                       r[2][1], 0, r[0][2], r[1][2], r[2][2], 0, -dot(0),
                                                       -dot(1), -dot(2), 1});
        // Room around the bone for every pose of the clips.
        controller.skin.jointBoxes.push_back({-60, -60, -60, 60, 60, 60});
    }

    testsupport::VdaeWriter writer;
    VdaeNode skinNode;
    skinNode.id = "body-node";
    skinNode.name = "body";
    skinNode.instances.push_back({2, "#body-skin", "", 0, {0}});
    testsupport::writeScene(writer, {NodeTree(kRoot), skinNode});
    testsupport::writeGeometries(writer, {mesh.Geometry()});
    testsupport::writeControllers(writer, {controller});
    WriteUnlitMaterial(writer);
    const testsupport::VdaeAnimationPlaces places =
        testsupport::writeAnimations(writer, Animations(clipNames));
    return testsupport::buildWithStream(writer, places);
}

} // namespace demodata
