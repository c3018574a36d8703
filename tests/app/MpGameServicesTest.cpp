// The game's answers to the match manager's calls about replicated objects: pooled objects made
// for every player of a match, named by the server's replicated ids, and read back for a late
// joiner's sync.
#include "app/MpGameServices.h"

#include "game/mp/IMpGameServices.h"
#include "tests/game/combat/ShootingLevelFixture.h"
#include "tools/gol/TargetableRecordWriter.h"
#include "tools/lvc/ShootingLevel.h"

#include <algorithm>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

// A loaded range with one zone and a pool of two bullets, and the game's own services installed
// over whatever was there.
class MpReplicatedObjectsTest : public shooting::ShootingLevelFixture
{
protected:
    void SetUp() override
    {
        shooting::ShootingLevelFixture::SetUp();
        // Kept before the installation replaces it. The services are global, so TearDown has to
        // put the earlier ones back for other tests.
        m_saved = IMpGameServices::Get();
        APP_InstallMpGameServices();
        m_game = IMpGameServices::Get();
        lvc::ShootingRange range;
        range.targetable = testsupport::TargetableRecord().Write();
        // Limits how many objects can be made at once; the last test relies on exactly two.
        range.bulletPool = 2;
        Load(range);
        m_zoneIndex = m_level->GetZonesManager()->FindZoneIndex(lvc::kShootingZone);
        // The range has one zone: index 0.
        ASSERT_EQ(m_zoneIndex, 0);
    }
    void TearDown() override
    {
        // The game's services are taken out before the base class takes down its level.
        IMpGameServices::Set(m_saved);
        shooting::ShootingLevelFixture::TearDown();
    }

    IMpGameServices* m_game = nullptr;
    IMpGameServices* m_saved = nullptr;
    int m_zoneIndex = -1;
};

TEST_F(MpReplicatedObjectsTest, TheServerNamesEachObjectAndALateJoinerReadsThemOldestFirst)
{
    const vector3df first(10, 20, 30);
    const vector3df second(-5, 0, 7);
    // The id is passed by reference and works both ways: -1 asks for a new id, which is written
    // back; any other value is taken as it stands.
    int id1 = -1;
    int id2 = -1;
    CGameObject* a = m_game->CreateReplicatedObject(lvc::kShootingBulletTemplate, id1, m_zoneIndex, first);
    CGameObject* b = m_game->CreateReplicatedObject(lvc::kShootingBulletTemplate, id2, m_zoneIndex, second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The level's ids start at -31234 and count up.
    EXPECT_EQ(id1, -31234);
    EXPECT_EQ(id2, -31233);
    EXPECT_EQ(a->GetId(), -31234);
    EXPECT_EQ(a->GetPosition(), first);
    EXPECT_EQ(a->GetZone(), m_zone);

    // The zone gathers additions and removals and carries them out here, so the lookup by id comes
    // after this call.
    m_zone->UpdateAddRemoveLists();
    EXPECT_EQ(m_game->FindObjectById(-31233), b);
    ASSERT_EQ(m_game->GetReplicatedObjectCount(), 2);
    struct Expected
    {
        int id;
        vector3df position;
    };
    // The list keeps the order of creation, so index 0 is the first object made, with its own id
    // and position.
    const Expected expected[] = {{-31234, first}, {-31233, second}};
    for (int i = 0; i < 2; ++i)
    {
        // The results come back through references. The zone index starts at -1, so a call that
        // left it alone could not pass for zone 0.
        int templateId = 0, replicatedId = 0, zoneIndex = -1;
        vector3df position;
        ASSERT_TRUE(m_game->GetReplicatedObject(i, templateId, replicatedId, zoneIndex, position)) << i;
        EXPECT_EQ(templateId, lvc::kShootingBulletTemplate) << i;
        EXPECT_EQ(replicatedId, expected[i].id) << i;
        EXPECT_EQ(zoneIndex, m_zoneIndex) << i;
        EXPECT_EQ(position, expected[i].position) << i;
    }
    int templateId = 0, replicatedId = 0, zoneIndex = 0;
    vector3df position;
    // The valid indices are 0 and 1. One past the end and a negative index are both answered with
    // false, which is how a caller can tell where the list ends.
    EXPECT_FALSE(m_game->GetReplicatedObject(2, templateId, replicatedId, zoneIndex, position));
    EXPECT_FALSE(m_game->GetReplicatedObject(-1, templateId, replicatedId, zoneIndex, position));
}

TEST_F(MpReplicatedObjectsTest, AClientTakesTheSentIdWithoutQueuingIt)
{
    // Any id other than -1 counts as one sent by the server. The object takes it over and the
    // level's own numbering is not used.
    int id = -20000;
    CGameObject* object =
        m_game->CreateReplicatedObject(lvc::kShootingBulletTemplate, id, m_zoneIndex, vector3df(1, 2, 3));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(id, -20000);
    EXPECT_EQ(object->GetId(), -20000);
    // The object exists and can be found by its id, but it is not entered in the list that is read
    // back for late joiners.
    EXPECT_EQ(m_game->GetReplicatedObjectCount(), 0) << "only the server expires replicated objects";
    m_zone->UpdateAddRemoveLists();
    EXPECT_EQ(m_game->FindObjectById(-20000), object);
}

TEST_F(MpReplicatedObjectsTest, AReplicatedObjectIsListedInItsZoneOnceAndGoneAfterOneRemoval)
{
    // Counts are compared with this starting value, because the range's zone may already hold
    // objects of its own.
    const std::size_t before = m_zone->GetObjects().size();
    int id = -1;
    CGameObject* object =
        m_game->CreateReplicatedObject(lvc::kShootingBulletTemplate, id, m_zoneIndex, vector3df(4, 5, 6));
    ASSERT_NE(object, nullptr);
    m_zone->UpdateAddRemoveLists();
    const auto& objects = m_zone->GetObjects();
    // Creating the object and placing it in the zone must not each add it: a double entry would
    // survive the single removal below.
    EXPECT_EQ(std::count(objects.begin(), objects.end(), object), 1);
    EXPECT_EQ(objects.size(), before + 1);

    // Leaving the zone once takes it off the zone's list.
    object->SetZone(nullptr);
    // Clearing the zone pointer is followed by this call before the list is read, as the removal
    // is carried out here.
    m_zone->UpdateAddRemoveLists();
    EXPECT_EQ(std::count(m_zone->GetObjects().begin(), m_zone->GetObjects().end(), object), 0);
    EXPECT_EQ(m_zone->GetObjects().size(), before);
}

TEST_F(MpReplicatedObjectsTest, NothingIsMadeOrNamedWithoutAZoneOrAFreeElement)
{
    struct Case
    {
        const char* what;
        int templateId;
        int zoneIndex;
    };
    // Each row has one fault only: the unknown template comes with the valid zone 0, so the
    // missing pool alone makes it fail.
    const Case cases[] = {
        {"zone index past the list", lvc::kShootingBulletTemplate, 99},
        {"negative zone index", lvc::kShootingBulletTemplate, -1},
        {"template without a pool", 4242, 0},
    };
    for (const Case& c : cases)
    {
        int id = -1;
        EXPECT_EQ(m_game->CreateReplicatedObject(c.templateId, id, c.zoneIndex, vector3df()), nullptr)
            << c.what;
        // A refused call leaves the id at -1, so the caller never holds a number that no object
        // carries.
        EXPECT_EQ(id, -1) << c.what;
    }
    // The pool holds two: a third is refused rather than taking one that is in use.
    int ids[3] = {-1, -1, -1};
    // Both elements are still free here, which also shows that the refused calls above took none
    // from the pool.
    EXPECT_NE(m_game->CreateReplicatedObject(lvc::kShootingBulletTemplate, ids[0], m_zoneIndex, vector3df()),
              nullptr);
    EXPECT_NE(m_game->CreateReplicatedObject(lvc::kShootingBulletTemplate, ids[1], m_zoneIndex, vector3df()),
              nullptr);
    EXPECT_EQ(m_game->CreateReplicatedObject(lvc::kShootingBulletTemplate, ids[2], m_zoneIndex, vector3df()),
              nullptr);
    EXPECT_EQ(ids[2], -1);
    // The refused third object is not listed, so a late joiner would be told of the two real ones
    // only.
    EXPECT_EQ(m_game->GetReplicatedObjectCount(), 2);
}

} // namespace
