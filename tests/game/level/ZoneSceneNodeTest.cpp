/*
 * Checks that a zone's scene node lets the zone's own frustums decide which nodes below it are
 * registered. Probe nodes at x = 0, 10 and 20 log their names when registered, and the tests
 * compare that log with the names they expect. The frustum list reaches the scene manager as a
 * pointer, so the tests also compare which list is current afterwards.
 */
#include "engine/scene/CEmptySceneNode.h"
#include "game/level/CZone.h"
#include "game/level/CZoneSceneNode.h"
#include "tests/game/fx/VeshFixture.h"

#include <string>
#include <vector>

namespace
{

using vitrel::core::aabbox3d;
using vitrel::scene::SViewFrustum;
using vector3df = vitrel::core::vector3d<float>;

/// A grouping node culled by its box that notes each registration.
class ProbeNode : public vitrel::scene::CEmptySceneNode
{
public:
    ProbeNode(const std::string& name, std::vector<std::string>* log, float x) : m_name(name), m_log(log)
    {
        setAutomaticCulling(vitrel::scene::EAC_BOX);
        setPosition(vector3df(x, 0, 0));
    }
    bool onRegisterSceneNode() override
    {
        m_log->push_back(m_name);
        return true;
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

/// A frustum whose box is `box`; the box test is all that culls the probes.
SViewFrustum BoxFrustum(const aabbox3d<float>& box)
{
    SViewFrustum f;
    f.BoundingBox = box;
    return f;
}

class ZoneSceneNodeTest : public fxtest::VeshFixture
{
protected:
    /// Three probes at x = 0, 10 and 20 below `parent`.
    void AddProbes(vitrel::scene::ISceneNode* parent)
    {
        const char* names[3] = {"near", "middle", "far"};
        for (int i = 0; i < 3; ++i)
        {
            auto* probe = new ProbeNode(names[i], &registered, 10.0f * static_cast<float>(i));
            parent->addChild(probe);
            // The parent holds its own reference now, so the one from creation is given back.
            probe->drop();
        }
        // The probes have only relative positions so far; the box test needs them placed in the
        // scene before anything is registered.
        parent->updateAbsolutePosition(true);
    }

    std::vector<std::string> registered;
};

TEST_F(ZoneSceneNodeTest, SubtreeIsCulledByTheZonesFrustums)
{
    struct Case
    {
        const char* what;
        bool visible;
        std::vector<SViewFrustum> frustums;
        std::vector<std::string> expected;
    };
    // The first case has boxes from x = -2 to 2 and from 18 to 22: they hold the probes at 0 and
    // 20, while the one at 10 lies in neither.
    const Case cases[] = {
        {"reached through two portals: either frustum lets a node in",
         true,
         {BoxFrustum(aabbox3d<float>(-2, -2, -2, 2, 2, 2)),
          BoxFrustum(aabbox3d<float>(18, -2, -2, 22, 2, 2))},
         {"near", "far"}},
        {"one frustum", true, {BoxFrustum(aabbox3d<float>(8, -2, -2, 12, 2, 2))}, {"middle"}},
        {"visible without frustums culls every node tested", true, {}, {}},
        {"hidden zone: nothing below it registers",
         false,
         {BoxFrustum(aabbox3d<float>(-100, -100, -100, 100, 100, 100))},
         {}},
    };
    for (const Case& c : cases)
    {
        // The node keeps a pointer to this copy, so the copy has to live until the node is removed
        // at the end of the round.
        std::vector<SViewFrustum> frustums = c.frustums;
        auto* zoneNode = new CZoneSceneNode(7, &frustums);
        manager->getRootSceneNode()->addChild(zoneNode);
        AddProbes(zoneNode);
        zoneNode->setVisible(c.visible);
        // Otherwise the hidden case would find the pointer left by the round before, whose list is
        // already destroyed.
        manager->setCurrentFrustumList(nullptr);
        registered.clear();
        manager->registerSceneNodes(zoneNode);
        EXPECT_EQ(registered, c.expected) << c.what;
        // The list stays the zone's after its subtree; a hidden node never handed it on.
        EXPECT_EQ(manager->getCurrentFrustumList(), c.visible ? &frustums : nullptr) << c.what;
        zoneNode->remove();
        zoneNode->drop();
    }
}

TEST_F(ZoneSceneNodeTest, ZoneShowsItsNodeAndHandsOverItsOwnList)
{
    CZone zone;
    manager->getRootSceneNode()->addChild(zone.GetSceneNode());
    AddProbes(zone.GetSceneNode());
    manager->registerSceneNodes(zone.GetSceneNode());
    EXPECT_TRUE(registered.empty()) << "a new zone is hidden";

    // Forced visible, the zone has no frustum: its probes are culled, the list is the zone's.
    zone.ForceVisible();
    manager->registerSceneNodes(zone.GetSceneNode());
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(manager->getCurrentFrustumList(), &zone.GetClipFrustums());
    EXPECT_EQ(manager->getCurrentFrustumList(), zone.GetZoneSceneNode()->getClipFrustums());
}

} // namespace
