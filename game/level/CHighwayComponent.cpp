/*
 * Builds pools of hidden road scenes from a record and lays them out as a loop that moves past a
 * fixed object. Loading measures the segments, parses their sequence and restarts the motion. An
 * update then advances the distance into the current element, hides all instances and hands them
 * out again along the road. The same pass finds the nearest sign and compares it with the last
 * update's, which decides whether an awaited sign has arrived.
 */
#include "game/level/CHighwayComponent.h"

#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/level/ILevelPresentation.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/CComponentHighway.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/GlobalEventManager.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using vitrel::core::vector3d;
using vitrel::os::Printer;
using vitrel::scene::ISceneNode;

namespace
{

/// Patterns of the sign node ids, by side.
const char* const kSignPatterns[] = {"RoadSign_Left_%03d-node", "RoadSign_Right_%03d-node",
                                     "RoadSign_Top_%03d-node"};

/// The window ends when the camera looks along the road and against it.
constexpr float kNearLimit = 1000.0f;
constexpr float kFarLimit = 100000.0f;
/// Signs further behind the object than this do not count.
constexpr float kSignBehindLimit = -200.0f;

float Whole(float value)
{
    return std::trunc(value);
}

} // namespace

CHighwayComponent::CHighwayComponent(CGameObject* owner) : IComponent(owner), m_nearestSignDistance(FLT_MAX)
{
}

CHighwayComponent::~CHighwayComponent()
{
    // The instances are children of the object's node and go with it.
    if (m_ownsRecord)
        delete m_record;
}

void CHighwayComponent::Load(CMemoryStream* stream)
{
    // A failed read has been logged by the reader; the component keeps the record it had.
    if (!LoadOwnedComponentRecord(stream, m_template, m_record, m_ownsRecord) || m_record == nullptr)
        return;
    BuildSegments();
    // The new road may be shorter than the one before, so m_currentElement must return to 0 before
    // Update uses it as an index into m_road.
    ResetComponent();
}

void CHighwayComponent::BuildSegments()
{
    // Without an owner node or a scene constructor no instance is made; the segments keep length 0
    // and Update leaves the road still.
    ISceneNode* parent = m_owner ? m_owner->GetSceneNode() : nullptr;
    CGameObject::SceneConstructor construct = CGameObject::GetSceneConstructor();
    m_segments.assign(m_record->m_segments.size(), SegmentInfo());
    for (std::size_t i = 0; i < m_record->m_segments.size(); ++i)
    {
        const CContainerSegment& source = m_record->m_segments[i];
        SegmentInfo& segment = m_segments[i];
        int count = source.m_instances;
        if (count > kMaxInstances)
        {
            Printer::logf(vitrel::ELL_WARNING, "highway segment %s asks for %d instances; %d are made",
                          source.m_sceneFile.c_str(), count, kMaxInstances);
            count = kMaxInstances;
        }
        for (int n = 0; n < count && parent && construct; ++n)
        {
            ISceneNode* instance = construct(source.m_sceneFile.c_str());
            if (!instance)
            {
                // A scene that cannot be built once will not be built the next time either.
                Printer::logf(vitrel::ELL_WARNING, "highway segment scene %s cannot be built",
                              source.m_sceneFile.c_str());
                break;
            }
            instance->setVisible(false);
            parent->addChild(instance);
            // The parent now holds the node, so the reference from construction is released; the
            // pool keeps plain pointers that rely on the parent.
            instance->drop();
            segment.instances.push_back(instance);
            segment.signs.emplace_back();
            segment.signSides.emplace_back();
            // Sign numbers must run from 000 without a gap, because the first missing one ends the
            // search for that side: with 000, 001 and 003 only two are found.
            for (int side = SIGN_LEFT; side <= SIGN_TOP; ++side)
                for (int number = 0;; ++number)
                {
                    char uid[64];
                    std::snprintf(uid, sizeof(uid), kSignPatterns[side], number);
                    ISceneNode* sign = instance->getSceneNodeFromUID(uid);
                    if (!sign)
                        break;
                    segment.signs.back().push_back(sign);
                    segment.signSides.back().push_back(side);
                }
        }
        // The instances share one scene, so measuring one is enough. The length runs from the
        // scene's origin to its far y edge; anything behind the origin is not counted.
        if (!segment.instances.empty())
            segment.length = segment.instances.back()->getBoundingBox().MaxEdge.Y;
        if (segment.length < 0.0f)
        {
            // A scene lying wholly behind its origin would run the road backwards.
            Printer::logf(vitrel::ELL_WARNING, "highway segment scene %s has a negative length; 0 is used",
                          source.m_sceneFile.c_str());
            segment.length = 0.0f;
        }
    }

    m_road.clear();
    m_loopLength = 0.0f;
    for (int index : ParseRoad(m_record->m_name.c_str(), static_cast<int>(m_segments.size())))
    {
        RoadElement element;
        element.segment = index;
        element.length = m_segments[index].length;
        element.node = m_segments[index].instances.empty() ? nullptr : m_segments[index].instances.front();
        m_road.push_back(element);
        m_loopLength += element.length;
    }
    if (!m_road.empty() && !(m_loopLength > 0.0f))
        Printer::logf(vitrel::ELL_WARNING, "highway road has no length; it does not move");
}

// With segmentCount 3, "1, 3;9 x 2" gives 0, 2, 1: 9 is out of range and x is no number.
// Characters that touch a number are dropped up to the next separator, so "2x3" gives only index
// 1.
std::vector<int> CHighwayComponent::ParseRoad(const char* sequence, int segmentCount)
{
    std::vector<int> indices;
    if (!sequence)
        return indices;
    const char* p = sequence;
    while (*p)
    {
        if (*p == ' ' || *p == ',' || *p == ';')
        {
            ++p;
            continue;
        }
        char* end = nullptr;
        const long number = std::strtol(p, &end, 10);
        if (end == p)
        {
            // Not a number: skip up to the next separator.
            while (*p && *p != ' ' && *p != ',' && *p != ';')
                ++p;
            continue;
        }
        p = end;
        if (number >= 1 && number <= segmentCount)
            indices.push_back(static_cast<int>(number - 1));
    }
    return indices;
}

void CHighwayComponent::ResetComponent()
{
    m_elapsed = 0;
    m_currentElement = 0;
    m_distance = 0.0f;
    m_speed = m_record ? m_record->m_startValue : 100.0f;
    m_nearestSignDistance = FLT_MAX;
    m_nearestSignSide = SIGN_NONE;
    m_signWaitDistance = -1.0f;
}

// The distance is fixed at the speed of this moment; a later SetSpeed does not change it. At speed
// 100, 1000 ms gives about 2778 units. A result of 0 or less means no wait.
void CHighwayComponent::WaitForSign(int ms)
{
    m_signWaitDistance = static_cast<float>(ms) * m_speed * kSpeedFactor;
}

int CHighwayComponent::Previous(int index) const
{
    return index == 0 ? static_cast<int>(m_road.size()) - 1 : index - 1;
}

void CHighwayComponent::Update(int elapsedMs)
{
    m_elapsed += elapsedMs;
    const bool moving = !m_road.empty() && m_loopLength > 0.0f;
    if (moving)
    {
        m_distance += static_cast<float>(elapsedMs) * m_speed * kSpeedFactor;
        // Whole loops bring the road back to the same element; only the rest is walked.
        if (m_distance >= m_loopLength)
            m_distance = std::fmod(m_distance, m_loopLength);
        // m_distance counts from the start of the current element. With elements of 1000 and 500
        // units, 1200 in the first becomes 200 in the second; elements of length 0 are passed
        // over.
        while (m_distance >= m_road[m_currentElement].length)
        {
            m_distance -= m_road[m_currentElement].length;
            m_currentElement = (m_currentElement + 1) % static_cast<int>(m_road.size());
        }
    }

    // The window along the object's y axis, flipped when the camera looks back along the road.
    float back = -kNearLimit;
    // Looking forward, the window runs from -1000 to 100000; looking back, from -100000 to 1000.
    // Without a camera normal the forward window stays.
    float front = kFarLimit;
    vector3d<float> farNormal;
    ILevelPresentation* presentation = ILevelPresentation::Get();
    if (m_owner && presentation && presentation->GetActiveCameraFarPlaneNormal(farNormal) &&
        m_owner->GetFront().dotProduct(farNormal) < 0.0f)
    {
        back = -kFarLimit;
        front = kNearLimit;
    }

    // This runs for a still road too, which therefore shows nothing. Setting nextFree to 0 makes
    // the whole pool available to the placing below.
    for (SegmentInfo& segment : m_segments)
    {
        for (ISceneNode* instance : segment.instances)
            instance->setVisible(false);
        segment.nextFree = 0;
    }

    float nearest = FLT_MAX;
    int nearestSide = SIGN_NONE;
    if (moving)
    {
        const int count = static_cast<int>(m_road.size());
        int first = m_currentElement;
        float position = Whole(-m_distance);
        // Whole-number steps: elements shorter than one unit do not move the position; a loop
        // that does not move it any more ends the walk back.
        float loopStart = position;
        // Steps back until an element starts at or before the rear edge. From -250, with elements
        // of 400 and an edge of -1000, the starts are -650 and then -1050, where the walk ends.
        for (int steps = 1; back < position; ++steps)
        {
            first = Previous(first);
            position = Whole(position - m_road[first].length);
            if (steps % count == 0)
            {
                if (!(position < loopStart))
                    break;
                loopStart = position;
            }
        }

        const vector3d<float>& offset = m_record->m_offset;
        int index = first;
        // The end is tested after the body because a road of one element is its own successor and
        // still has to be placed.
        do
        {
            const RoadElement& element = m_road[index];
            if (position < front)
            {
                SegmentInfo& segment = m_segments[element.segment];
                // When the pool is used up the element gets no scene, but the position still
                // advances, so later elements keep their places.
                if (segment.nextFree < static_cast<int>(segment.instances.size()))
                {
                    const int used = segment.nextFree++;
                    ISceneNode* instance = segment.instances[used];
                    instance->setVisible(true);
                    instance->setPosition(vector3d<float>(offset.X, position + offset.Y, offset.Z));
                    for (std::size_t s = 0; s < segment.signs[used].size(); ++s)
                    {
                        const float signPosition = position + segment.signs[used][s]->getPosition().Y;
                        // A sign that has been passed stays the nearest until it is 200 units
                        // behind; only then does the next one take over.
                        if (signPosition > kSignBehindLimit && signPosition < nearest)
                        {
                            nearest = signPosition;
                            nearestSide = segment.signSides[used][s];
                        }
                    }
                }
            }
            position = Whole(position + element.length);
            index = (index + 1) % count;
        } while (index != first);
    }

    // This fires on a crossing, not on mere closeness: with 2778 awaited, a nearest sign at 2800
    // in the last update and 2700 now raises the event. If a sign is already inside the distance,
    // the wait lasts until it drops out and another one crosses.
    if (m_signWaitDistance > 0.0f && nearest < m_signWaitDistance &&
        m_signWaitDistance < m_nearestSignDistance)
    {
        if (GlobalEventManager::Singleton)
            GlobalEventManager::Singleton->raiseSync(EvGeneric(kEventHighwaySign));
        m_signWaitDistance = -1.0f;
    }
    // Stored after the test above, which needs the distance of the last update.
    m_nearestSignDistance = nearest;
    m_nearestSignSide = nearestSide;
}
