/*
 * Pins down how a zone behaves alone and when linked to others by the zones manager: membership,
 * activity, events, unloading, visibility through portals, movement, checkpoints, cover points and
 * navigation meshes. The fixture builds zones and portals by writing a record with LvcWriter,
 * reading it back through their own create methods and handing the result to the manager. Records
 * name each other by id, and the manager's Init turns the ids into links, so it has to follow the
 * last addition. Object moves and event subscriptions wait in queues, which is why flush calls
 * stand between an action and its check.
 */
#include "engine/io/CMemoryStream.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/SViewFrustum.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/INavigationServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IComponentEventListener.h"
#include "game/objects/IObjectPool.h"
#include "tests/support/video/DebugDrawRecorder.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using vitrel::scene::SViewFrustum;

/// A game object that logs its updates and component events and keeps one value as its checkpoint
/// block.
class ProbeObject : public CGameObject, public IComponentEventListener
{
public:
    // Every probe passes the same number to CGameObject; what GetId returns is the id put into the
    // component record here. Adding the probe to its own listeners is what makes component events
    // show up in the log next to its updates.
    ProbeObject(int id, std::vector<std::string>* log, bool forceUpdate = false)
        : CGameObject(1), m_log(log), m_force(forceUpdate)
    {
        auto* record = new CComponentBase;
        record->m_id = id;
        InitComponentBase(record, true);
        GetListeners().AddComponent(this);
    }

    void Update(int elapsedMs) override { Note("update " + std::to_string(GetId())); }
    // A probe built with forceUpdate is updated even while its zone is inactive.
    bool ForceUpdate() override { return m_force; }
    int GetType() const override { return 100; }
    void OnEvent(int eventId, const void*) override
    {
        Note("event " + std::to_string(eventId) + " " + std::to_string(GetId()));
    }
    // Writes the bare value only. The id, the block length and the end byte around it in a
    // checkpoint are the zone's work.
    bool SaveSave(CMemoryStream* stream) override { return stream->WriteInt(m_value); }
    bool SaveLoad(CMemoryStream* stream) override
    {
        m_value = stream->ReadInt();
        return true;
    }

    int m_value = 0;

private:
    void Note(const std::string& entry)
    {
        if (m_log != nullptr)
            m_log->push_back(entry);
    }

    std::vector<std::string>* m_log;
    bool m_force;
};

// A pool that does nothing with an element given back, so a test can set it on an object it owns
// itself and still look at that object after the zone has let go of it.
class NullPool : public IObjectPool
{
public:
    void FreeElement(CGameObject*) override {}
};

/// Records the events delivered to it.
class EventLog : public IEventRecv
{
public:
    // Takes each event for an EvGenericParam without checking, so attach this receiver only to ids
    // that are raised with that class. For id 36 it also reads the parameter as a game object,
    // during the delivery and not later.
    void onEvent(const IEvent* event, const EventManager*) override
    {
        ids.push_back(static_cast<int>(event->m_id));
        const void* param = static_cast<const EvGenericParam*>(event)->m_param;
        params.push_back(param);
        // An unloaded object must still be whole when it is announced.
        if (event->m_id == 36)
            objectIds.push_back(static_cast<const CGameObject*>(param)->GetId());
    }

    std::vector<int> ids;
    std::vector<const void*> params;
    std::vector<int> objectIds;
};

/// A camera at the origin looking along +Z with a 90-degree pyramid out to z = 1000.
SViewFrustum Pyramid()
{
    SViewFrustum f;
    // Gives the side normals length 1: r² + r² = 1/2 + 1/2. Plane distances are then real
    // distances.
    const float r = 1.0f / std::sqrt(2.0f);
    // The normals point out of the frustum, so a point is inside where Normal · p + D is at most
    // 0. The far plane gives z - 1000 <= 0, the near plane 1 - z <= 0, and the right plane x <= z.
    f.Planes[SViewFrustum::VF_FAR_PLANE] = vitrel::core::plane3d<float>(vector3df(0, 0, 1), -1000.0f);
    f.Planes[SViewFrustum::VF_NEAR_PLANE] = vitrel::core::plane3d<float>(vector3df(0, 0, -1), 1.0f);
    f.Planes[SViewFrustum::VF_LEFT_PLANE] = vitrel::core::plane3d<float>(vector3df(-r, 0, -r), 0.0f);
    f.Planes[SViewFrustum::VF_RIGHT_PLANE] = vitrel::core::plane3d<float>(vector3df(r, 0, -r), 0.0f);
    f.Planes[SViewFrustum::VF_BOTTOM_PLANE] = vitrel::core::plane3d<float>(vector3df(0, -r, -r), 0.0f);
    f.Planes[SViewFrustum::VF_TOP_PLANE] = vitrel::core::plane3d<float>(vector3df(0, r, -r), 0.0f);
    // At the far end, z = 1000, the sides have spread to x and y = ±1000, which gives the box its
    // width and height.
    f.BoundingBox = vitrel::core::aabbox3d<float>(vector3df(-1000, -1000, 0), vector3df(1000, 1000, 1000));
    return f;
}

/// Whether the point lies inside every plane of the frustum.
bool Contains(const SViewFrustum& f, const vector3df& p)
{
    // The small tolerance keeps a point that lies on a plane inside in spite of rounding.
    for (const vitrel::core::plane3d<float>& plane : f.Planes)
        if (plane.Normal.dotProduct(p) + plane.D > 1e-4f)
            return false;
    return true;
}

// Compares addresses and counts repeats, so an object listed twice by mistake gives 2 and not just
// "found".
int CountOf(const std::vector<CGameObject*>& objects, const CGameObject* object)
{
    return static_cast<int>(std::count(objects.begin(), objects.end(), object));
}

class ZoneTest : public ::testing::Test
{
protected:
    /// A zone read from a writer-made zone record, handed to the zones manager.
    CZone* AddZone(int id)
    {
        lvc::LvcWriter writer;
        writer.Zone(lvc::HeadWithId(id), "", "ambiance", 0.5f, false);
        const std::vector<std::uint8_t>& body = writer.Body(0).Data();
        CMemoryStream stream(body.data(), static_cast<unsigned>(body.size()), false);
        auto* zone = new CZone;
        // An ASSERT macro returns without a value and so cannot be used in a helper that returns a
        // pointer; a failed read is reported and the helper goes on.
        EXPECT_TRUE(zone->Create(&stream));
        // The manager owns the zone from here on, so tests must not delete it, and the pointer is
        // good only until the manager goes.
        manager->AddZone(zone);
        return zone;
    }

    /// A meta zone read from a writer-made meta-zone record.
    CZone* AddMetaZone(int id, const std::vector<std::int32_t>& members)
    {
        lvc::LvcWriter writer;
        // The member ids may name zones that are added later or not at all, since they are looked
        // up only in the manager's Init.
        writer.MetaZone(lvc::HeadWithId(id), members);
        const std::vector<std::uint8_t>& body = writer.Body(0).Data();
        CMemoryStream stream(body.data(), static_cast<unsigned>(body.size()), false);
        auto* zone = new CZone;
        EXPECT_TRUE(zone->CreateMetaZone(&stream));
        manager->AddZone(zone);
        return zone;
    }

    /// A portal in a plane of constant z (no rotation), `size` wide and high, centred at `centre`.
    CZonePortal* AddPortal(int id, int zone1, int zone2, const vector3df& centre, float size = 4.0f)
    {
        // A size of 4 reaches 2 to each side of the centre. The two zones are given by id and
        // joined in the manager's Init, so they need not exist yet.
        lvc::Head head = lvc::HeadWithId(id);
        head.position[0] = centre.X;
        head.position[1] = centre.Y;
        head.position[2] = centre.Z;
        lvc::LvcWriter writer;
        writer.Portal(head, zone1, zone2, size, size);
        const std::vector<std::uint8_t>& body = writer.Body(0).Data();
        CMemoryStream stream(body.data(), static_cast<unsigned>(body.size()), false);
        auto* portal = new CZonePortal;
        EXPECT_TRUE(portal->Create(&stream));
        manager->AddPortal(portal);
        return portal;
    }

    /// Drops every zone and portal and starts a new zones manager.
    void FreshLevel()
    {
        // Resetting first destroys the old manager before the new one is built; a plain assignment
        // would build the new one while the old still existed. Zone and portal pointers taken
        // earlier are dead after this call.
        manager.reset();
        manager = std::make_unique<CZonesManager>();
    }

    // Members are destroyed in reverse order, so declaring the event manager before the zones
    // manager keeps it alive while the zones are torn down.
    GlobalEventManager events;
    std::unique_ptr<CZonesManager> manager = std::make_unique<CZonesManager>();
    std::vector<std::string> log;
};

// Pending lists

TEST_F(ZoneTest, PendingListsNetOutWithinOneFrame)
{
    // Each case queues its steps without a flush between them, then flushes once. The result is
    // the starting count plus the adds minus the removes, but not below 0: "rra" from 1 gives 1 -
    // 2 + 1 = 0, and "r" from 0 stays 0.
    struct Case
    {
        const char* what;
        bool startsInZone;
        const char* steps; // a: AddObject, r: RemoveObject
        int expected;
    };
    const Case cases[] = {
        {"add then remove cancel", false, "ar", 0}, {"remove then add cancel", true, "ra", 1},
        {"two removes, one add", true, "rra", 0},   {"add to an empty zone", false, "a", 1},
        {"remove of a stranger", false, "r", 0},
    };
    for (const Case& c : cases)
    {
        CZone zone;
        // Declared after the zone, the object is destroyed before it, so it has to be out of the
        // zone's list by the end of the round.
        ProbeObject object(1, nullptr);
        if (c.startsInZone)
        {
            zone.AddObject(&object);
            // Without a flush here the starting add would still be pending and would be netted
            // with the steps under test.
            zone.UpdateAddRemoveLists();
        }
        for (const char* step = c.steps; *step != '\0'; ++step)
        {
            if (*step == 'a')
                zone.AddObject(&object);
            else
                zone.RemoveObject(&object);
        }
        zone.UpdateAddRemoveLists();
        EXPECT_EQ(CountOf(zone.GetObjects(), &object), c.expected) << c.what;
        EXPECT_TRUE(zone.GetPendingAdditions().empty() && zone.GetPendingRemovals().empty()) << c.what;
        // The zone must not delete a stack object.
        while (CountOf(zone.GetObjects(), &object) > 0)
        {
            zone.RemoveObject(&object);
            zone.UpdateAddRemoveLists();
        }
    }
}

TEST_F(ZoneTest, MovingThereAndBackInOneFrameStaysOnce)
{
    CZone* a = AddZone(1);
    CZone* b = AddZone(2);
    auto* object = new ProbeObject(7, nullptr);
    object->SetZone(a);
    // Makes the object a settled member of zone 1. The two moves that follow have no flush between
    // them, so the lists must come out right from the queued changes alone: once in zone 1 and not
    // at all in zone 2.
    a->UpdateAddRemoveLists();
    object->SetZone(b);
    object->SetZone(a);
    a->UpdateAddRemoveLists();
    b->UpdateAddRemoveLists();
    EXPECT_EQ(CountOf(a->GetObjects(), object), 1);
    EXPECT_EQ(CountOf(b->GetObjects(), object), 0);
}

// The zones manager's Init puts every object but doors into its start zone: an object that moved
// goes back, one that joined a zone at run time (no start zone) leaves it.
TEST_F(ZoneTest, InitZonesPutsObjectsBackIntoTheirStartZones)
{
    CZone* a = AddZone(1);
    CZone* b = AddZone(2);
    auto* moved = new ProbeObject(7, nullptr);
    moved->SetZone(a);
    // The home zone is set while the object is in zone 1, and the next line moves it to zone 2, so
    // its current zone and its start zone differ when InitZones runs.
    moved->SetHomeZone(a);
    moved->SetZone(b);
    auto* joined = new ProbeObject(8, nullptr);
    joined->SetZone(a);
    // The door has no home zone either, so if it were treated like the joined object it would
    // leave zone 2 as well.
    auto* door = new CGameObject(20001);
    door->SetZone(b);
    a->UpdateAddRemoveLists();
    b->UpdateAddRemoveLists();

    a->InitZones();
    b->InitZones();
    // The moves made by InitZones are compared after both lists are flushed, since one object
    // leaves the one zone and enters the other.
    a->UpdateAddRemoveLists();
    b->UpdateAddRemoveLists();
    EXPECT_EQ(a->GetObjects(), (std::vector<CGameObject*>{moved}));
    EXPECT_EQ(b->GetObjects(), (std::vector<CGameObject*>{door}));
    EXPECT_EQ(joined->GetZone(), nullptr);
    // No zone lists this object any more, so nothing else would delete it; the other two go with
    // their zones.
    delete joined;
}

// Creation

TEST_F(ZoneTest, RecordsSetTheZoneAndMetaZoneFields)
{
    CZone* zone = AddZone(12);
    EXPECT_EQ(zone->GetZoneId(), 12);
    EXPECT_EQ(zone->GetSceneNode()->getID(), 12);
    EXPECT_EQ(zone->GetAmbianceSound(), "ambiance");
    EXPECT_EQ(zone->GetBloom(), 0.5f);
    EXPECT_FALSE(zone->IsExterior());
    EXPECT_FALSE(zone->GetSceneNode()->isVisible());

    CZone* meta = AddMetaZone(30, {12, 99});
    // The meta zone keeps the ids just as the record gave them, the unknown one included. Only the
    // links made by Init leave it out.
    EXPECT_EQ(meta->GetMemberZoneIds(), (std::vector<int>{12, 99}));
    EXPECT_TRUE(meta->IsExterior());
    manager->Init();
    // The unknown member 99 is ignored.
    EXPECT_EQ(zone->GetMetaZones(), (std::vector<CZone*>{meta}));

    // A cut record keeps the id and fails.
    lvc::LvcWriter writer;
    writer.Zone(lvc::HeadWithId(5), "batch");
    std::vector<std::uint8_t> body = writer.Body(0).Data();
    // Cutting the tail leaves the front of the record readable: the id has already been taken when
    // the read runs out, and Create reports the failure through its result.
    body.resize(body.size() - 3);
    CMemoryStream stream(body.data(), static_cast<unsigned>(body.size()), false);
    CZone cut;
    EXPECT_FALSE(cut.Create(&stream));
    EXPECT_EQ(cut.GetZoneId(), 5);
}

TEST_F(ZoneTest, InitTwoBoundsTheObjectsNodesAndAZoneWithoutThemIsEmpty)
{
    // The record names no batch and no object joins the zone, so nothing can widen its box during
    // Init.
    CZone* empty = AddZone(1);
    manager->Init();
    const vitrel::core::aabbox3d<float>& box = empty->GetBoundingBox();
    // The empty box holds no point, not even the origin.
    EXPECT_GT(box.MinEdge.X, box.MaxEdge.X);
    EXPECT_FALSE(box.isPointInside(vector3df(0, 0, 0)));
}

// Activity, update and events

TEST_F(ZoneTest, UpdateReportsActivityChangesAndUpdatesLastToFirst)
{
    // Probe 2 alone asks for updates in an inactive zone, which tells the two kinds of update
    // apart in the log.
    CZone* zone = AddZone(1);
    for (int id : {1, 2, 3})
        (new ProbeObject(id, &log, id == 2))->SetZone(zone);
    zone->UpdateAddRemoveLists();

    zone->Update(16);
    EXPECT_EQ(log, (std::vector<std::string>{"update 2"})) << "inactive: only the object that asks";

    log.clear();
    // Activity is counted, not switched: two registrations need two releases. The change is
    // announced to the objects by the next Update and not by the call itself, and two
    // registrations still give one event 17 per object.
    zone->RegisterActive();
    zone->RegisterActive();
    zone->Update(16);
    // Events go through the objects first to last, and the updates that follow run last to first,
    // so 3 comes before 1 there.
    EXPECT_EQ(log, (std::vector<std::string>{"event 17 1", "event 17 2", "event 17 3", "update 3", "update 2",
                                             "update 1"}));

    log.clear();
    zone->UnregisterActive();
    zone->Update(16);
    EXPECT_EQ(log, (std::vector<std::string>{"update 3", "update 2", "update 1"})) << "still held once";

    log.clear();
    // The second release brings the count to 0. The Update after it sends event 18 to each object,
    // and again only probe 2 is updated.
    zone->UnregisterActive();
    zone->Update(16);
    EXPECT_EQ(log, (std::vector<std::string>{"event 18 1", "event 18 2", "event 18 3", "update 2"}));
}

TEST_F(ZoneTest, GlobalEventsReachTheZonesReceiversOnlyWhileActive)
{
    CZone* zone = AddZone(1);
    EventLog receiver;
    zone->attach(500, &receiver);
    // The flushes must run from the inside out: the zone's own flush takes in the receiver and
    // subscribes the zone to the global manager, and the global flush then makes that subscription
    // effective.
    zone->UpdateEvents(0);
    events.UpdateEvents(0);
    ASSERT_EQ(events.GetReceiverMap().count(500), 1u);
    EXPECT_EQ(events.GetReceiverMap().at(500).count(static_cast<IEventRecv*>(zone)), 1u);

    // No flush stands between raising and checking, so the event has to be delivered, or dropped,
    // by the time the call returns. An event dropped while the zone is inactive is not kept for
    // later: after activation the receiver sees only the second one.
    events.raiseAsync(EvGenericParam(500, nullptr));
    EXPECT_TRUE(receiver.ids.empty()) << "inactive zone drops the event";
    zone->RegisterActive();
    events.raiseAsync(EvGenericParam(500, nullptr));
    EXPECT_EQ(receiver.ids, (std::vector<int>{500}));

    // The last receiver gone, the zone leaves the global manager.
    zone->detach(500, &receiver);
    // Leaving takes the same two flushes as joining. The global map keeps its entry for id 500,
    // which is why at() still works; only the zone is missing from it.
    zone->UpdateEvents(0);
    events.UpdateEvents(0);
    EXPECT_EQ(events.GetReceiverMap().at(500).count(static_cast<IEventRecv*>(zone)), 0u);
}

TEST_F(ZoneTest, UnloadForAZoneGroupForgetsItsReceiversButKeepsItsGlobalSubscription)
{
    CZone* zone = AddZone(1);
    // The zone is active on purpose: otherwise the silence checked at the end could come from
    // inactivity and not from the forgotten receivers.
    zone->RegisterActive();
    EventLog attached;
    zone->attach(500, &attached);
    zone->UpdateEvents(0);
    events.UpdateEvents(0);
    // A receiver whose attach is still waiting for the zone's next flush when the content goes.
    auto* waiting = new EventLog;
    zone->attach(500, waiting);

    zone->Unload(false);
    // With the receiver deleted, an attach that had survived the unload would be carried out by
    // the flush below, and raising 500 would then call into freed memory.
    delete waiting;
    zone->UpdateEvents(0);
    // The event is raised once on the zone itself and once through the global manager, so both
    // ways to a stale receiver are tried.
    zone->raiseAsync(EvGenericParam(500, nullptr));
    events.raiseAsync(EvGenericParam(500, nullptr));
    EXPECT_TRUE(attached.ids.empty());
    EXPECT_EQ(zone->GetReceiverMap().count(500), 1u) << "the id stays";
    EXPECT_EQ(events.GetReceiverMap().at(500).count(static_cast<IEventRecv*>(zone)), 1u);
}

TEST_F(ZoneTest, UnloadAnnouncesObjectsBeforeDeletingThemAndEveryWaypoint)
{
    CZone* zone = AddZone(1);
    NullPool pool;
    ProbeObject pooled(2, nullptr);
    // Having a pool marks the object as not the zone's to delete. It lives on the stack here, so a
    // delete by the zone would be fatal.
    pooled.SetPool(&pool);
    auto* owned = new ProbeObject(1, nullptr);
    owned->SetZone(zone);
    pooled.SetZone(zone);
    zone->UpdateAddRemoveLists();
    auto* first = new CWayPointObject(zone);
    first->m_id = 40;
    auto* second = new CWayPointObject(zone);
    second->m_id = 41;
    zone->AddWayPoint(first);
    zone->AddWayPoint(second);

    EventLog receiver;
    // Id 36 announces an object and 37 a waypoint. With two of each, the order expected below
    // shows that the objects come before the waypoints, and each kind in the order it was added.
    events.attach(36, &receiver);
    events.attach(37, &receiver);
    events.UpdateEvents(0);
    zone->Unload(false);

    EXPECT_EQ(receiver.ids, (std::vector<int>{36, 36, 37, 37}));
    EXPECT_EQ(receiver.objectIds, (std::vector<int>{1, 2}));
    // The waypoints are deleted by now, so only their addresses may be compared.
    EXPECT_EQ(receiver.params[2], first);
    EXPECT_EQ(receiver.params[3], second);
    EXPECT_TRUE(zone->GetObjects().empty());
    EXPECT_TRUE(zone->GetWayPoints().empty());
    EXPECT_EQ(pooled.GetId(), 2) << "the pooled object lives on";
    events.detach(36, &receiver);
    events.detach(37, &receiver);
}

TEST_F(ZoneTest, UnloadingAZoneUnlinksWaypointsOfOtherZonesThatLedIntoIt)
{
    // A zone group switch unloads one zone while the others keep their waypoints: a link into the
    // unloaded zone must not be left pointing at a deleted waypoint.
    CZone* near = AddZone(1);
    CZone* far = AddZone(2);
    auto* leaving = new CWayPointObject(near);
    leaving->m_id = 40;
    leaving->m_next = 41;
    auto* inside = new CWayPointObject(near);
    inside->m_id = 41;
    auto* staying = new CWayPointObject(far);
    staying->m_id = 50;
    staying->m_next = 41;
    auto* local = new CWayPointObject(far);
    local->m_id = 51;
    local->m_next = 50;
    near->AddWayPoint(leaving);
    near->AddWayPoint(inside);
    far->AddWayPoint(staying);
    far->AddWayPoint(local);
    // Waypoints name the next one by id; Init turns the ids into pointers, across zones too.
    // Waypoint 50 in zone 2 leads to 41 in zone 1, and 51 leads to 50 within zone 2.
    manager->Init();
    ASSERT_EQ(staying->GetNext(), inside);
    ASSERT_EQ(local->GetNext(), staying);

    near->Unload(false);
    EXPECT_EQ(staying->GetNext(), nullptr);
    EXPECT_EQ(local->GetNext(), staying) << "links within the remaining zones stay";
}

// Visibility

class ZoneVisibilityTest : public ZoneTest
{
protected:
    // Puts the camera into the given zone and starts the visibility walk there. The pyramid is a
    // local, so the frustums that the tests read afterwards have to be the zones' own copies.
    void Traverse(CZone* cameraZone)
    {
        manager->TeleportInZone(cameraZone);
        const SViewFrustum camera = Pyramid();
        cameraZone->SetVisible(&camera);
    }
};

TEST_F(ZoneVisibilityTest, TwoPortalsIntoOneZoneGiveItTwoFrustums)
{
    CZone* a = AddZone(1);
    CZone* b = AddZone(2);
    // At z = 10 this portal covers x from -4 to -2, and the next one covers 2 to 4. Seen from the
    // origin these widths double by z = 20, to -8 to -4 and 4 to 8, so x = -6 and x = 6 each lie
    // behind one portal only.
    AddPortal(10, 1, 2, vector3df(-3, 0, 10), 2.0f);
    AddPortal(11, 1, 2, vector3df(3, 0, 10), 2.0f);
    manager->Init();
    Traverse(a);

    EXPECT_TRUE(a->IsVisible() && b->IsVisible());
    EXPECT_TRUE(b->GetSceneNode()->isVisible());
    EXPECT_EQ(a->GetClipFrustums().size(), 1u);
    ASSERT_EQ(b->GetClipFrustums().size(), 2u);
    EXPECT_EQ(b->GetActiveCount(), 1) << "registered once however often reached";
    // Each frustum sees through its own portal only: along the line from the camera through a
    // portal's centre, on to z = 20.
    const vector3df throughLeft(-6, 0, 20);
    const vector3df throughRight(6, 0, 20);
    // The frustums stand in the order in which the portals were added: index 0 belongs to portal
    // 10, index 1 to portal 11.
    EXPECT_TRUE(Contains(b->GetClipFrustums()[0], throughLeft));
    EXPECT_FALSE(Contains(b->GetClipFrustums()[0], throughRight));
    EXPECT_TRUE(Contains(b->GetClipFrustums()[1], throughRight));
    EXPECT_FALSE(Contains(b->GetClipFrustums()[1], throughLeft));
}

TEST_F(ZoneVisibilityTest, PortalsTakenAndRefused)
{
    struct Case
    {
        const char* what;
        bool occlusion;
        bool disableSecond;
        bool cVisible;
    };
    const Case cases[] = {
        {"a chain of two portals", false, false, true},
        {"the next portal occluded by the entry portal", true, false, false},
        {"the next portal disabled", false, true, false},
    };
    for (const Case& c : cases)
    {
        // The occlusion pair and the disabled portal of one case must not carry over to the next,
        // so each case gets a new manager.
        FreshLevel();
        CZone* a = AddZone(1);
        AddZone(2);
        CZone* zoneC = AddZone(3);
        AddPortal(10, 1, 2, vector3df(0, 0, 10));
        // Seen through the first portal, the view at z = 20 reaches from -4 to 4, and this portal
        // fills only -2 to 2. It is fully in sight, so only the occlusion or the disabling can
        // keep zone 3 hidden.
        CZonePortal* second = AddPortal(11, 2, 3, vector3df(0, 0, 20));
        if (c.occlusion)
            manager->AddOcclusion(10, 11);
        manager->Init();
        if (c.disableSecond)
            second->SetEnabled(false);
        Traverse(a);
        EXPECT_EQ(zoneC->IsVisible(), c.cVisible) << c.what;
        // A refused zone must not be registered as active either; a count left at 1 would keep it
        // updating while hidden.
        EXPECT_EQ(zoneC->GetActiveCount(), c.cVisible ? 1 : 0) << c.what;
    }
}

TEST_F(ZoneVisibilityTest, RingOfPortalsAroundTheCameraZoneEnds)
{
    CZone* a = AddZone(1);
    CZone* b = AddZone(2);
    CZone* zoneC = AddZone(3);
    AddPortal(10, 1, 2, vector3df(0, 0, 10));
    AddPortal(11, 2, 3, vector3df(0, 0, 20));
    // Closes the ring 1, 2, 3, 1. The zone of the camera keeps the single frustum it started with,
    // though portal 12 leads back into it.
    AddPortal(12, 3, 1, vector3df(0, 0, 30));
    // And a way back from C into B, so B and C form a loop of their own.
    AddPortal(13, 3, 2, vector3df(0, 0, 25));
    manager->Init();
    Traverse(a);
    EXPECT_TRUE(a->IsVisible() && b->IsVisible() && zoneC->IsVisible());
    EXPECT_EQ(a->GetClipFrustums().size(), 1u) << "never entered again";
    // Portal 13 offers a second way into zone 2, yet each zone holds one registration. How many
    // frustums zones 2 and 3 end up with is not fixed here.
    EXPECT_EQ(b->GetActiveCount(), 1);
    EXPECT_EQ(zoneC->GetActiveCount(), 1);
}

TEST_F(ZoneVisibilityTest, MetaZoneSeesWithTheFrustumThatReachedItsMember)
{
    CZone* a = AddZone(1);
    CZone* b = AddZone(2);
    CZone* meta = AddMetaZone(50, {2});
    AddPortal(10, 1, 2, vector3df(0, 0, 10));
    manager->Init();
    Traverse(a);
    ASSERT_TRUE(meta->IsVisible());
    ASSERT_EQ(meta->GetClipFrustums().size(), 1u);
    ASSERT_EQ(b->GetClipFrustums().size(), 1u);
    // The member's frustum is narrowed to the portal; the meta zone's is the frustum as it came in.
    const vector3df besideThePortal(-15, 0, 20);
    // At z = 20 the pyramid reaches to x = ±20, so x = -15 is inside it. Through the portal, 4
    // wide at z = 10, only x from -4 to 4 can be seen there.
    EXPECT_TRUE(Contains(meta->GetClipFrustums()[0], besideThePortal));
    EXPECT_FALSE(Contains(b->GetClipFrustums()[0], besideThePortal));
}

TEST_F(ZoneVisibilityTest, MetaZonesNestButLinksThatCloseALoopAreIgnored)
{
    // Meta zone 53 lists meta zone 54, which lists zone 1: when zone 1 is seen, so are both.
    CZone* a = AddZone(1);
    CZone* outer = AddMetaZone(53, {54});
    CZone* inner = AddMetaZone(54, {1});
    // A damaged level: one meta zone lists itself, two others list each other. Each also lists a
    // real zone, so the traversal reaches them from there.
    CZone* self = AddMetaZone(50, {1, 50});
    CZone* first = AddMetaZone(51, {1, 52});
    CZone* second = AddMetaZone(52, {51});
    manager->Init();
    EXPECT_EQ(inner->GetMetaZones(), (std::vector<CZone*>{outer}));
    // Links point from member to meta zone, in the order in which the meta zones were added: 54,
    // 50, 51. Zone 1 is not linked to 53 directly; that one is reached through 54.
    EXPECT_EQ(a->GetMetaZones(), (std::vector<CZone*>{inner, self, first}));
    // These checks stop the test on failure, because a loop left in the links could send the walk
    // below round for ever.
    ASSERT_TRUE(self->GetMetaZones().empty());
    // 51 is linked under 52 first; 52 under 51 would close the loop.
    ASSERT_TRUE(first->GetMetaZones().empty());
    ASSERT_EQ(second->GetMetaZones(), (std::vector<CZone*>{first}));

    Traverse(a);
    EXPECT_TRUE(inner->IsVisible() && outer->IsVisible());
    EXPECT_EQ(outer->GetClipFrustums().size(), 1u);
    EXPECT_TRUE(self->IsVisible() && first->IsVisible());
    // Visibility climbs from a member to the meta zones that list it. With the link from 51 up to
    // 52 ignored, nothing visible leads to 52, though 52 itself has a link up to 51.
    EXPECT_FALSE(second->IsVisible());
    EXPECT_EQ(self->GetClipFrustums().size(), 1u);
}

TEST_F(ZoneVisibilityTest, PortalsOfAMetaZoneAreLookedThroughAndALoopBackToItsMemberEnds)
{
    // A portal of a meta zone leads on into zone 3. Another one leads from its member back into
    // it: each time the member is reached the meta zone's traversal would start again and come
    // back through that portal, so the meta zone is not started again while its traversal runs.
    CZone* camera = AddZone(2);
    CZone* member = AddZone(1);
    CZone* beyond = AddZone(3);
    CZone* meta = AddMetaZone(50, {1});
    AddPortal(10, 2, 1, vector3df(0, 0, 10));
    CZonePortal* intoMeta = AddPortal(11, 1, 50, vector3df(0, 0, 20));
    // Zone 3 has no other portal, so it can become visible only if the walk goes on through the
    // portals of the meta zone.
    CZonePortal* outOfMeta = AddPortal(12, 50, 3, vector3df(0, 0, 30));
    manager->Init();
    // A portal may name a meta zone on either side; being joined shows that Init found both of its
    // zones.
    EXPECT_TRUE(intoMeta->IsJoined() && outOfMeta->IsJoined());
    EXPECT_EQ(meta->GetPortals(), (std::vector<CZonePortal*>{intoMeta, outOfMeta}));

    Traverse(camera);
    EXPECT_TRUE(member->IsVisible() && meta->IsVisible() && beyond->IsVisible());
    // The meta zone must have been seen with at least one frustum; the exact number is left open,
    // since its member can be reached more than once.
    EXPECT_FALSE(meta->GetClipFrustums().empty());
}

TEST_F(ZoneVisibilityTest, HidingSpreadsOnlyThroughLinksIntoVisibleZones)
{
    CZone* a = AddZone(1);
    CZone* b = AddZone(2);
    CZone* zoneC = AddZone(3);
    CZone* apart = AddZone(4);
    CZone* meta = AddMetaZone(50, {3});
    AddPortal(10, 1, 2, vector3df(0, 0, 10));
    CZonePortal* second = AddPortal(11, 2, 3, vector3df(0, 0, 20));
    manager->Init();
    Traverse(a);
    // No portal and no meta zone ties zone 4 to the others, so it has to outlast the hiding that
    // starts in zone 1.
    apart->ForceVisible();
    // A closed portal still carries the hiding.
    second->SetEnabled(false);
    ASSERT_TRUE(zoneC->IsVisible() && meta->IsVisible());

    a->SetInvisible();
    for (CZone* zone : {a, b, zoneC, meta})
    {
        EXPECT_FALSE(zone->IsVisible()) << zone->GetZoneId();
        EXPECT_FALSE(zone->GetSceneNode()->isVisible()) << zone->GetZoneId();
        // Hiding a zone also gives back the registration it took when it became visible. A count
        // left above 0 would keep it active for good.
        EXPECT_EQ(zone->GetActiveCount(), 0) << zone->GetZoneId();
        EXPECT_TRUE(zone->GetClipFrustums().empty()) << zone->GetZoneId();
    }
    EXPECT_TRUE(apart->IsVisible());
    EXPECT_EQ(apart->GetActiveCount(), 1);
}

TEST_F(ZoneVisibilityTest, ForceVisibleAddsNoFrustumAndLeavesAVisibleZonesMetaZones)
{
    CZone* zone = AddZone(2);
    CZone* meta = AddMetaZone(50, {2});
    manager->Init();
    // Forcing a hidden zone visible takes its meta zones along, but since no view is involved the
    // zone gets no frustum.
    zone->ForceVisible();
    EXPECT_TRUE(zone->IsVisible() && meta->IsVisible());
    EXPECT_TRUE(zone->GetClipFrustums().empty());
    EXPECT_EQ(meta->GetActiveCount(), 1);

    meta->SetInvisible();
    // The zone is visible already, so the second call changes nothing: it neither brings back the
    // meta zone hidden just before nor adds a second registration.
    zone->ForceVisible();
    EXPECT_FALSE(meta->IsVisible());
    EXPECT_EQ(zone->GetActiveCount(), 1);
}

// Zone change along a movement

class ZoneMovementTest : public ZoneTest
{
protected:
    // Three zones in a row along z, with openings from -2 to 2 in x and y at z = 10 and z = 20.
    // Init joins the portals, without which no movement could change zones.
    void SetUp() override
    {
        a = AddZone(1);
        b = AddZone(2);
        c = AddZone(3);
        AddPortal(10, 1, 2, vector3df(0, 0, 10));
        AddPortal(11, 2, 3, vector3df(0, 0, 20));
        manager->Init();
    }
    CZone* a = nullptr;
    CZone* b = nullptr;
    CZone* c = nullptr;
};

TEST_F(ZoneMovementTest, MovementEndsInTheZoneItCrossesInto)
{
    struct Case
    {
        const char* what;
        vector3df from, to;
        int zone;
    };
    // A movement has to go beyond the portal's plane to change zones: ending at z = 10 stays in
    // zone 1. The rim counts as part of the opening, so x = y = 2 passes, while x = 5 misses it.
    const Case cases[] = {
        {"crosses nothing", {0, 0, 5}, {0, 0, 8}, 1},
        {"through one portal", {0, 0, 5}, {0, 0, 15}, 2},
        {"through two portals", {0, 0, 5}, {0, 0, 25}, 3},
        {"ends on the portal plane", {0, 0, 5}, {0, 0, 10}, 1},
        {"through the wall beside the portal", {5, 0, 5}, {5, 0, 15}, 1},
        {"through the portal's corner", {2, 2, 5}, {2, 2, 15}, 2},
    };
    for (const Case& k : cases)
        EXPECT_EQ(a->CheckChangedZone(k.from, k.to)->GetZoneId(), k.zone) << k.what;

    // The path form follows each leg from the zone the previous one ended in.
    EXPECT_EQ(a->CheckChangedZone(std::vector<vector3df>{{0, 0, 5}, {0, 0, 15}, {0, 0, 25}}), c);
    // A path of one point has no leg to follow, so the starting zone is the answer.
    EXPECT_EQ(a->CheckChangedZone(std::vector<vector3df>{{0, 0, 5}}), a);
}

TEST_F(ZoneMovementTest, ListFormGivesTheChainAndWhereTheMovementLeavesEachZone)
{
    std::vector<CZone*> zones{c};
    std::vector<vector3df> points{{9, 9, 9}};
    // Each zone of the chain gets the point where the movement leaves it: zone 1 at z = 10, zone 2
    // at z = 20. The last zone gets the end of the movement, so both lists grow by the same
    // number.
    EXPECT_EQ(a->CheckChangedZone({0, 0, 5}, {0, 0, 25}, zones, points, nullptr), c);
    EXPECT_EQ(zones, (std::vector<CZone*>{c, a, b, c})) << "what was there before stays";
    EXPECT_EQ(points, (std::vector<vector3df>{{9, 9, 9}, {0, 0, 10}, {0, 0, 20}, {0, 0, 25}}));

    // The call appends, so a caller that reuses its lists has to empty them first.
    zones.clear();
    points.clear();
    EXPECT_EQ(a->CheckChangedZone({0, 0, 5}, {0, 0, 8}, zones, points, nullptr), a);
    EXPECT_EQ(zones, (std::vector<CZone*>{a}));
    EXPECT_EQ(points, (std::vector<vector3df>{{0, 0, 8}}));
}

TEST_F(ZoneTest, CrossingTwoPortalsOfOneZoneTheLaterPortalDecides)
{
    CZone* a = AddZone(1);
    AddZone(2);
    CZone* d = AddZone(4);
    AddPortal(10, 1, 2, vector3df(0, 0, 10));
    AddPortal(12, 1, 4, vector3df(0, 0, 12));
    manager->Init();
    // The movement crosses both portals of zone 1, at z = 10 and z = 12. Taking the first would
    // end it in zone 2, which has no portal on to zone 4; the answer has to come from the second.
    EXPECT_EQ(a->CheckChangedZone({0, 0, 5}, {0, 0, 15}), d);
}

TEST_F(ZoneTest, CoplanarPortalsBackAndForthEnd)
{
    // Two portals with one outline joining the same zones both ways, tilted and far from the
    // origin: the crossing point rounds off the plane to the side the movement came from, so each
    // zone hands the movement back to the other through the other portal.
    struct Case
    {
        vector3df centre, rotation, from, to;
    };
    // In each case the movement runs through the portals' common centre, so it always meets the 40
    // by 40 opening. The exact digits matter, because the trouble comes from how they round; do
    // not shorten them.
    const Case cases[] = {
        {{4479.70215f, -404.54715f, -4784.75195f},
         {-59.693325f, 117.761574f, 166.074203f},
         {4544.46289f, -398.963837f, -4687.75586f},
         {4414.94141f, -410.130463f, -4881.74805f}},
        {{4281.23828f, 707.158447f, 834.385132f},
         {114.060638f, -141.241013f, 178.831238f},
         {4350.03955f, 688.283936f, 843.856262f},
         {4212.43701f, 726.032959f, 824.914001f}},
        {{4442.58984f, -1189.18506f, -2306.02466f},
         {-154.469376f, -70.399147f, 57.3641663f},
         {4457.67871f, -1119.70581f, -2322.93066f},
         {4427.50098f, -1258.66431f, -2289.11865f}},
        {{1562.01538f, -2262.63574f, 3730.68164f},
         {-88.9454117f, 116.281097f, 125.386726f},
         {1651.83289f, -2179.56152f, 3640.32642f},
         {1472.19788f, -2345.70996f, 3821.03687f}},
        {{3424.45801f, 2869.11011f, -3694.89307f},
         {71.7745209f, 42.6045074f, 27.1690598f},
         {3474.7998f, 2801.73755f, -3701.15063f},
         {3374.11621f, 2936.48267f, -3688.6355f}},
    };
    for (const Case& k : cases)
    {
        FreshLevel();
        CZone* a = AddZone(1);
        CZone* b = AddZone(2);
        for (int id : {10, 11})
        {
            lvc::Head head = lvc::HeadWithId(id);
            const float values[9] = {k.centre.X,   k.centre.Y, k.centre.Z, k.rotation.X, k.rotation.Y,
                                     k.rotation.Z, 1.0f,       1.0f,       1.0f};
            std::copy(values, values + 3, head.position);
            std::copy(values + 3, values + 6, head.rotation);
            lvc::LvcWriter writer;
            // The second portal names the same zones in reverse order, so each zone has two
            // portals in the same place that lead to the other.
            writer.Portal(head, id == 10 ? 1 : 2, id == 10 ? 2 : 1, 40.0f, 40.0f);
            const std::vector<std::uint8_t>& body = writer.Body(0).Data();
            CMemoryStream stream(body.data(), static_cast<unsigned>(body.size()), false);
            auto* portal = new CZonePortal;
            ASSERT_TRUE(portal->Create(&stream));
            manager->AddPortal(portal);
        }
        manager->Init();
        std::vector<CZone*> zones;
        std::vector<vector3df> points;
        CZone* end = a->CheckChangedZone(k.from, k.to, zones, points, nullptr);
        EXPECT_EQ(end, b) << k.centre.X;
        // At most one crossing per portal of the level.
        EXPECT_LE(zones.size(), 3u) << k.centre.X;
        // The form without lists has to reach the same zone as the one that reports the chain.
        EXPECT_EQ(a->CheckChangedZone(k.from, k.to), end) << k.centre.X;
    }
}

// Checkpoint block

class ZoneCheckpointTest : public ZoneTest
{
protected:
    void SetUp() override
    {
        zone = AddZone(1);
        other = AddZone(2);
        first = new ProbeObject(1, nullptr);
        // The pooled object stands between the other two, so a save that wrongly included it would
        // show up in the middle of the bytes and in the count.
        pooled = new ProbeObject(2, nullptr);
        pooled->SetPool(&pool);
        third = new ProbeObject(3, nullptr);
        first->m_value = 11;
        pooled->m_value = 22;
        third->m_value = 33;
        for (CGameObject* object : {static_cast<CGameObject*>(first), static_cast<CGameObject*>(pooled),
                                    static_cast<CGameObject*>(third)})
            object->SetZone(zone);
        zone->UpdateAddRemoveLists();
    }
    void TearDown() override
    {
        // The pooled object is the pool's, not the zone's.
        pooled->SetZone(nullptr);
        // Leaving a zone takes effect only with the flush, so both lists are settled before the
        // pooled object is deleted. The other two probes stay and go with their zones.
        for (CZone* z : {zone, other})
            z->UpdateAddRemoveLists();
        delete pooled;
    }

    std::vector<std::uint8_t> Saved()
    {
        CMemoryStream stream(64);
        zone->SaveSave(&stream);
        // The buffer belongs to the local stream, so the bytes are copied out before it goes.
        return std::vector<std::uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    }

    NullPool pool;
    CZone* zone = nullptr;
    CZone* other = nullptr;
    ProbeObject* first = nullptr;
    ProbeObject* pooled = nullptr;
    ProbeObject* third = nullptr;
};

TEST_F(ZoneCheckpointTest, SaveWritesTheCountOfTheUnpooledObjectsThatFollow)
{
    // Makes the first byte 1. Numbers are written high byte first: 0, 2 is the count in two bytes,
    // 0, 0, 0, 1 an id in four, 0, 4 a length in two and 0, 0, 0, 11 the value. Each object takes
    // 4 + 2 + 4 + 1 = 11 bytes, so the whole block has 3 + 22 = 25.
    zone->SetUseAltNavMesh(true);
    // Flag, count 2, then per object: id, block length 4, the value, the block's end byte.
    const std::vector<std::uint8_t> expected = {1,    0, 2, 0, 0, 0, 1, 0, 4, 0, 0,  0,   11,
                                                0x55, 0, 0, 0, 3, 0, 4, 0, 0, 0, 33, 0x55};
    EXPECT_EQ(Saved(), expected);
}

TEST_F(ZoneCheckpointTest, LoadRestoresObjectsAndBringsMovedOnesBack)
{
    const std::vector<std::uint8_t> saved = Saved();
    // The checkpoint was taken with object 3 in this zone, so loading has to find it in the other
    // one and fetch it back.
    third->SetZone(other);
    zone->UpdateAddRemoveLists();
    other->UpdateAddRemoveLists();
    first->m_value = third->m_value = 0;
    // The save holds the flag as off; turning it on now shows that loading also clears it.
    zone->SetUseAltNavMesh(true);

    CMemoryStream stream(saved.data(), static_cast<unsigned>(saved.size()), false);
    EXPECT_TRUE(zone->SaveLoad(&stream));
    // Loading must stop right behind the zone's block, neither short of it nor past it.
    EXPECT_EQ(stream.GetPos(), static_cast<int>(saved.size()));
    // The return of object 3 is a move like any other, so both zones are flushed before their
    // lists are checked.
    zone->UpdateAddRemoveLists();
    other->UpdateAddRemoveLists();
    EXPECT_FALSE(zone->IsUsingAltNavMesh());
    EXPECT_EQ(first->m_value, 11);
    EXPECT_EQ(third->m_value, 33);
    EXPECT_EQ(third->GetZone(), zone);
    EXPECT_EQ(CountOf(zone->GetObjects(), third), 1);
    EXPECT_EQ(CountOf(other->GetObjects(), third), 0);
}

TEST_F(ZoneCheckpointTest, LoadSkipsUnknownObjectsAndRefusesDamagedBlocks)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool ok;
        int firstValue;
    };
    // The bytes follow the layout of a save: flag, two-byte count, then the entries. Damage does
    // not undo what was read before it: with a count of 2 and one entry, object 1 keeps its 5
    // although the load fails. A length of 40 with five bytes left is refused before the object
    // reads anything, so its value stays 0.
    const Case cases[] = {
        // Object 99 exists nowhere: its block is skipped and object 1 still gets its own.
        {"unknown object skipped",
         {0, 0, 2, 0, 0, 0, 99, 0, 4, 0, 0, 0, 7, 0x55, 0, 0, 0, 1, 0, 4, 0, 0, 0, 5, 0x55},
         true,
         5},
        // A block longer than what the object reads: the next entry starts after the block.
        {"object reads less than its block",
         {0, 0, 2, 0, 0, 0, 1, 0, 6, 0, 0, 0, 8, 9, 9, 0x55, 0, 0, 0, 3, 0, 4, 0, 0, 0, 4, 0x55},
         true,
         8},
        {"count past the entries", {0, 0, 2, 0, 0, 0, 1, 0, 4, 0, 0, 0, 5, 0x55}, false, 5},
        {"block length past the end", {0, 0, 1, 0, 0, 0, 1, 0, 40, 0, 0, 0, 5, 0x55}, false, 0},
        {"cut in the count", {0, 0}, false, 0},
    };
    for (const Case& c : cases)
    {
        // Clears the value restored by the case before, which could otherwise pass for this case's
        // result.
        first->m_value = 0;
        CMemoryStream stream(c.bytes.data(), static_cast<unsigned>(c.bytes.size()), false);
        EXPECT_EQ(zone->SaveLoad(&stream), c.ok) << c.what;
        EXPECT_EQ(first->m_value, c.firstValue) << c.what;
    }
}

// Restart

TEST_F(ZoneTest, ResetLeavesTheZoneInactiveHiddenAndWithoutPortals)
{
    CZone* a = AddZone(1);
    AddZone(2);
    AddPortal(10, 1, 2, vector3df(0, 0, 10));
    manager->Init();
    a->ForceVisible();
    a->SetUseAltNavMesh(true);
    // Lets the zone take note of being active, so that Reset starts from a zone in full use.
    a->Update(16);
    a->Reset();
    EXPECT_EQ(a->GetActiveCount(), 0);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(a->GetSceneNode()->isVisible());
    EXPECT_FALSE(a->IsUsingAltNavMesh());
    // The zone forgets its list, but the portal itself stays with the manager, which is how the
    // next Init can hand it back.
    EXPECT_TRUE(a->GetPortals().empty());
    // The next Init adds the portals again, once.
    manager->Init();
    EXPECT_EQ(a->GetPortals().size(), 1u);
}

// Cover points and navigation meshes

/// Navigation whose mesh, for one zone, puts every point at x = 0.
class CoverSnapNavigation : public INavigationServices
{
public:
    // Only the two mesh queries below do real work, and they answer for this one zone; the path
    // methods are empty because the interface demands them.
    explicit CoverSnapNavigation(IZone* zone) : m_zone(zone) {}
    CNavPath* CreatePath() override { return nullptr; }
    void DeletePath(CNavPath*) override {}
    void ClearPath(CNavPath*) override {}
    void AddPoint(CNavPath*, const vector3df&) override {}
    bool GetNextPoint(CNavPath*, vector3df&) override { return false; }
    int GetPointCount(const CNavPath*) const override { return 0; }
    int GetNextIndex(const CNavPath*) const override { return 0; }
    bool SetPath(CNavPath*, IZone*, const vector3df&, IZone*, const vector3df&, bool) override
    {
        return false;
    }
    bool HasNavMesh(IZone* zone) const override { return zone == m_zone; }
    // Moves a point sideways onto x = 0 and keeps y and z, so the distance it is moved equals its
    // distance from x = 0. For another zone it fails and leaves the result alone.
    bool GetClosestPointOnMesh(IZone* zone, const vector3df& point, vector3df& out) const override
    {
        if (zone != m_zone)
            return false;
        out = vector3df(0.0f, point.Y, point.Z);
        return true;
    }

private:
    IZone* m_zone;
};

TEST_F(ZoneTest, CoverPointsAreKeptWhenTheirSnapAcceptsThem)
{
    CZone zone;
    CCoverPoint near(nullptr), far(nullptr), other(nullptr);
    // The mesh will pull this point from x = 500 to 0, too long a way for the snap to accept.
    far.position = vector3df(500, 0, 0);
    // Without navigation every cover point is kept, in order.
    zone.AddCoverPoints({&near, &far});
    EXPECT_EQ(zone.GetCoverPoints(), (std::vector<CCoverPoint*>{&near, &far}));

    CoverSnapNavigation navigation(&zone);
    INavigationServices::Set(&navigation);
    // With a mesh at hand, the first point is taken and the far one refused. The refusal marks the
    // far point as not valid but does not remove the entry it got from the earlier call, so the
    // list becomes near, far, other.
    zone.AddCoverPoints({&other, &far});
    // The installed pointer is global and the navigation is a local, so it is taken back before
    // the test ends.
    INavigationServices::Set(nullptr);
    EXPECT_EQ(zone.GetCoverPoints(), (std::vector<CCoverPoint*>{&near, &far, &other}));
    EXPECT_FALSE(far.valid);
    // The zone only drops its pointers to the cover points; they live on the stack here and must
    // not be deleted by it.
    zone.Unload(false);
    EXPECT_TRUE(zone.GetCoverPoints().empty());
}

TEST_F(ZoneTest, TheDebugViewDrawsEachCoverPointUpInBlueWhenTakenAndRedWhenFree)
{
    testsupport::CDebugDrawRecorder recorder;
    CZone zone;
    CCoverPoint taken(nullptr), free(nullptr);
    taken.position = vector3df(10, 20, 30);
    free.position = vector3df(-5, 0, 0);
    zone.AddCoverPoints({&taken, &free});
    CGameObject occupant(0);
    // Any object in this field makes the cover point count as taken.
    taken.reservedBy = &occupant;

    zone.Draw();
    EXPECT_TRUE(recorder.driver->draws.empty()) << "an inactive zone draws nothing";

    zone.RegisterActive();
    zone.Draw();
    const auto& draws = recorder.driver->draws;
    ASSERT_EQ(draws.size(), 2u);
    // Straight up 600 units; blue is A 255, R 0, G 0, B 255 and red A 255, R 255, G 0, B 0.
    EXPECT_EQ(draws[0].corners, (std::vector<vector3df>{{10, 20, 30}, {10, 20, 630}}));
    // The colour word holds alpha, blue, green and red from the high byte down, so blue reads FF
    // FF 00 00 and red FF 00 00 FF.
    EXPECT_EQ(draws[0].materialColour, 0xFFFF0000u);
    EXPECT_EQ(draws[1].corners, (std::vector<vector3df>{{-5, 0, 0}, {-5, 0, 600}}));
    EXPECT_EQ(draws[1].materialColour, 0xFF0000FFu);
}

// The hooks capture nothing, so they log to a list outside the test. A destroyed or shown mesh is
// noted by its address, a hidden one as null.
std::vector<const CNavMesh*> s_meshEvents;

TEST_F(ZoneTest, NavigationMeshesFollowTheAlternateFlagAndGoWithTheContent)
{
    // Stand-in addresses: the hooks below are all that touches them.
    alignas(8) static char storage[3];
    CNavMesh* first = reinterpret_cast<CNavMesh*>(&storage[0]);
    CNavMesh* second = reinterpret_cast<CNavMesh*>(&storage[1]);
    CNavMesh* third = reinterpret_cast<CNavMesh*>(&storage[2]);
    CZone zone;
    // No destroy hook is installed yet, so the zone refuses to take the mesh over and GetNavMesh
    // still returns null below.
    EXPECT_FALSE(zone.SetNavMesh(first)) << "nothing could free it";

    SZoneNavMeshHooks hooks;
    hooks.destroy = [](CNavMesh* mesh) { s_meshEvents.push_back(mesh); };
    hooks.setVisible = [](CNavMesh* mesh, bool visible) { s_meshEvents.push_back(visible ? mesh : nullptr); };
    CZone::SetNavMeshHooks(hooks);
    s_meshEvents.clear();
    EXPECT_EQ(zone.GetNavMesh(), nullptr);
    // The first mesh becomes the main one and the third the alternate. When the second arrives it
    // takes the alternate place, which is why the third is freed and the main one stays.
    EXPECT_TRUE(zone.SetNavMesh(first));
    EXPECT_TRUE(zone.SetNavMesh(third));
    // A third mesh becomes the alternate one; the one it replaces is freed.
    EXPECT_TRUE(zone.SetNavMesh(second));
    EXPECT_EQ(s_meshEvents, (std::vector<const CNavMesh*>{third}));
    s_meshEvents.clear();
    EXPECT_EQ(zone.GetNavMesh(), first);
    zone.SetUseAltNavMesh(true);
    EXPECT_EQ(zone.GetNavMesh(), second);

    CLevel::s_bDebugNavMesh = true;
    // With the debug flag on, only the mesh in use is shown. The list holds no null afterwards, so
    // the hide call is not made for the other one.
    zone.UpdateNavMeshVisibility();
    CLevel::s_bDebugNavMesh = false;
    EXPECT_EQ(s_meshEvents, (std::vector<const CNavMesh*>{second}));

    // Unloading frees both meshes through the destroy hook, the main one before the alternate, so
    // the hooks may be taken away only after it.
    zone.Unload(false);
    // The hooks are shared by all zones, so they are reset to keep them from acting in later
    // tests.
    CZone::SetNavMeshHooks(SZoneNavMeshHooks());
    // The leading entry is left over from the visibility check; the two after it are the frees.
    EXPECT_EQ(s_meshEvents, (std::vector<const CNavMesh*>{second, first, second}));
    EXPECT_EQ(zone.GetNavMesh(), nullptr);
}

} // namespace
