#pragma once

#include "game/objects/IComponent.h"

#include <vector>

class CComponentHighway;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// An endless scrolling road for chase sequences (component id 10): the object stays in place
/// while road segments (small scenes) slide along its local y axis toward −y at the road's speed,
/// looping over the record's sequence of segments. Only the stretch around the object is shown,
/// from a fixed pool of scene instances per segment type made when the component loads. Road signs
/// in the segment scenes are tracked: scripts read the side of the nearest one and can wait until
/// it comes within a distance (global event 34, "HighwaySign"). Game thread only.
class CHighwayComponent : public IComponent
{
public:
    static constexpr int Id = 10;
    /// Raised on the global event manager when the nearest sign comes within the awaited distance.
    static constexpr unsigned kEventHighwaySign = 34;
    /// The distance per millisecond per unit of speed (1/36 as a float).
    static constexpr float kSpeedFactor = 0.02777778f;
    /// Sign sides.
    enum ESignSide
    {
        SIGN_NONE = -1,
        SIGN_LEFT = 0,
        SIGN_RIGHT = 1,
        SIGN_TOP = 2
    };
    /// Instances beyond this many per segment type are not made (logged).
    static constexpr int kMaxInstances = 1024;

    /// One segment type: its extent along y and its pool of instances with their signs.
    struct SegmentInfo
    {
        float length = 0.0f;
        std::vector<vitrel::scene::ISceneNode*> instances;
        std::vector<std::vector<vitrel::scene::ISceneNode*>> signs;
        std::vector<std::vector<int>> signSides;
        int nextFree = 0;
    };
    /// One element of the road loop.
    struct RoadElement
    {
        int segment = 0;
        float length = 0.0f;
        vitrel::scene::ISceneNode* node = nullptr;
    };

    explicit CHighwayComponent(CGameObject* owner);
    ~CHighwayComponent() override;
    CHighwayComponent(const CHighwayComponent&) = delete;
    CHighwayComponent& operator=(const CHighwayComponent&) = delete;

    void OnEvent(int, const void*) override {}
    int GetType() const override { return Id; }
    /// Takes the record (an owned one from the stream, else the library's), builds the segment
    /// pools and the road, and resets the motion.
    void Load(CMemoryStream* stream) override;
    void Init() override {}
    void ReInit() override {}
    /// Restarts the road from its first element at the record's speed.
    void ResetComponent() override;
    /// Advances the road and lays out the visible stretch.
    void Update(int elapsedMs) override;

    /// Waits for the nearest sign to come within the distance covered in `ms` at the current speed.
    void WaitForSign(int ms);
    /// The side of the nearest sign of the last update (`ESignSide`).
    int GetNextSign() const { return m_nearestSignSide; }

    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    int GetElapsed() const { return m_elapsed; }
    int GetCurrentElement() const { return m_currentElement; }
    float GetDistance() const { return m_distance; }
    float GetNearestSignDistance() const { return m_nearestSignDistance; }
    float GetSignWaitDistance() const { return m_signWaitDistance; }
    const std::vector<SegmentInfo>& GetSegments() const { return m_segments; }
    const std::vector<RoadElement>& GetRoad() const { return m_road; }

    /// The 1-based segment numbers of a road sequence (separated by any run of spaces, commas and
    /// semicolons), as 0-based indices below `segmentCount`; other numbers are skipped.
    static std::vector<int> ParseRoad(const char* sequence, int segmentCount);

private:
    void BuildSegments();
    /// The element before `index`, wrapping.
    int Previous(int index) const;

    CComponentHighway* m_record = nullptr;
    bool m_ownsRecord = false;
    std::vector<SegmentInfo> m_segments;
    std::vector<RoadElement> m_road;
    /// The sum of the element lengths; the road advances only when it is positive.
    float m_loopLength = 0.0f;
    int m_elapsed = 0;
    int m_currentElement = 0;
    float m_distance = 0.0f;
    float m_speed = 100.0f;
    float m_nearestSignDistance;
    int m_nearestSignSide = SIGN_NONE;
    float m_signWaitDistance = -1.0f;
};
