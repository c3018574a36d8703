/*
 * Builds a playable level on disk and loads it back before each test, so the player runs on real
 * records rather than mocks. SetUp swaps the global services, registers component makers, writes
 * the clip, library and level files, steps the level loader to its end and finally assembles the
 * player by hand from the library's template. The template's component types, the record bytes and
 * the order in which they are written have to agree with what the loading half reads. TearDown
 * destroys the level before the object library, then puts the saved services back. Derived
 * fixtures add clips, geometry, templates and zones through virtual hooks called while the files
 * are written.
 */
#include "PlayerLevelFixture.h"

#include "engine/io/CMemoryStream.h"
#include "game/actors/ActorComponents.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CActorsCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelComponents.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentPlayerComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/lvc/SampleLevel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace playertest
{

using testsupport::GolBytes;
using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;

namespace
{

// The level is written with these ids and searched with them after loading, so a changed value has
// to reach both sides through the constant.
constexpr int kZoneId = 1;
constexpr int kGeometryId = 10;
constexpr int kSpawnPointId = 100;
constexpr std::uint8_t kRock = 1;
// Degrees to radians for std::tan: 30 × kDegrees is about 0.5236.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// A fixed component carries its whole record in the template; one that is not fixed gets its bytes
// from each object placed in the level.
GolComponent Fixed(std::int16_t type, const GolBytes& record)
{
    GolComponent component;
    component.type = type;
    component.fixed = true;
    component.record = record;
    return component;
}

/// Name, three values, jump heights, gravity amplitude, explosion impulse, ten values (the second
/// the minimum fall height, the fourth the fall-damage factor), three ints.
GolBytes PlayerRecord()
{
    GolBytes record;
    record.Str("player").Float(1.0f).Float(1.0f).Float(1.0f);
    record.Float(60.0f).Float(80.0f).Float(Layout::kGravityAmplitude).Float(100.0f);
    const float values[10] = {0.9f, Layout::kMinFallHeight, 0.0f, Layout::kFallDamageFactor, 0, 0, 0, 0, 0,
                              0};
    for (float value : values)
        record.Float(value);
    record.Int(0).Int(0).Int(0);
    return record;
}

/// Maximum, not immortal, no animations, no material sets.
GolBytes HealthRecord(float health)
{
    GolBytes record;
    record.Float(health).Flag(false).Int(0).Count(0).Count(0).Count(0).Str("").Str("").Str("").Str("");
    return record;
}

// The four player types, 16, 17, 32 and 33, are the ones MakePlayer asks for; a type dropped here
// makes its ASSERT_NE on the record fail.
void AddPlayerTemplates(GolLibraryWriter& library)
{
    const testsupport::PlayerAnimationRecord animation{"body", {"player.vdae", ""}};
    library.Add(GolTemplate{
        lvc::kPlayerTemplate,
        "player",
        {},
        {Fixed(16, lvc::ActorsCollisionRecordBytes(Layout::kRadius, Layout::kHeight, Layout::kCrouchHeight)),
         Fixed(17, HealthRecord(Layout::kHealth)), Fixed(32, animation.Write()), Fixed(33, PlayerRecord())}});
    library.Add(GolTemplate{lvc::kCameraTemplate, "camera", {}, {}});
    // Static geometry: placement and collision mesh per instance.
    GolComponent placement;
    // The empty head and mesh only fill the template. WriteFiles supplies the real bytes with the
    // level object, in this same order: placement first, then collision.
    placement.type = 0;
    placement.fixed = false;
    placement.record = lvc::HeadBytes(lvc::Head());
    GolComponent collision;
    collision.type = 14;
    collision.fixed = false;
    collision.record = lvc::CollisionRecordBytes(lvc::CollisionMesh());
    library.Add(GolTemplate{lvc::kCollisionTemplate, "collision", {}, {placement, collision}});
}

/// A slope rising along +y from z = 0 at y0 by `degrees`, over x in [x − 100, x + 100], with its
/// high end's back face.
void Slope(lvc::CollisionMesh& mesh, float x, float degrees)
{
    const float y0 = Layout::kSlopeY0;
    const float y1 = y0 + Layout::kSlopeLength;
    // Rise over the fixed 200-unit run: 20° gives about 72.8, 30° about 115.5 and 50° about 238.4.
    const float top = Layout::kSlopeLength * std::tan(degrees * kDegrees);
    // The 50° slope is 150 wide instead of 200: centred on x = 1875 it covers [1800, 1950], where
    // a half width of 100 would reach 1975. The exact float comparison holds because Geometry
    // passes the same literal.
    const float half = degrees == 50.0f ? 75.0f : 100.0f;
    // Counter-clockwise as seen from above, so the slope faces up.
    mesh.Quad({x - half, y0, 0.0f}, {x + half, y0, 0.0f}, {x + half, y1, top}, {x - half, y1, top}, kRock);
    // Running from high x to low x turns this face toward +y, away from the climb; it closes the
    // drop from the slope's top to the floor.
    mesh.Wall(x + half, y1, x - half, y1, 0.0f, top, kRock);
}

lvc::CollisionMesh Geometry()
{
    lvc::CollisionMesh mesh;
    mesh.Floor(-2000.0f, -2000.0f, 2000.0f, 2000.0f, 0.0f, kRock);
    mesh.Box({-400.0f, Layout::kLedgeEdgeY, 0.0f}, {400.0f, Layout::kLedgeEdgeY + 400.0f, Layout::kLedgeTop},
             kRock);
    // The order of the end points picks the facing: going toward +y, the wall looks to its right,
    // at +x and the spawn. Swapped ends would turn it away.
    mesh.Wall(Layout::kWallX, -200.0f, Layout::kWallX, 200.0f, 0.0f, 400.0f, kRock);
    // Facing down: counter-clockwise as seen from below.
    const float z = Layout::kCeilingZ;
    mesh.Quad({Layout::kCeilingX0, -300.0f, z}, {Layout::kCeilingX0, 300.0f, z},
              {Layout::kCeilingX1, 300.0f, z}, {Layout::kCeilingX1, -300.0f, z}, kRock);
    Slope(mesh, Layout::kSlope20X, 20.0f);
    Slope(mesh, Layout::kSlope30X, 30.0f);
    Slope(mesh, Layout::kSlope50X, 50.0f);
    return mesh;
}

/// The clips one after another (1 ms apart); the root travels from 0 to each clip's travel, the
/// other bones hold still.
testsupport::VdaeAnimationLibrary ClipLibrary(const std::vector<Clip>& clips)
{
    return animtest::clipLibrary(clips);
}

IComponent* MakePlayerComponent(CGameObject* owner)
{
    return new PlayerComponent(owner);
}

} // namespace

std::vector<Clip> DefaultClips()
{
    // The run averages 0.2 units per ms, so one default step of 16 ms carries the root 3.2 units.
    return {{"mc_pistol_idle_all", 1000, {}}, {"mc_pistol_run", 1000, {0.0f, 200.0f, 0.0f}}};
}

// Defined here, not in the header, because the unique_ptr members need the complete CLevel and
// CGameObjectManager types to destroy them.
PlayerLevelFixture::PlayerLevelFixture() = default;
PlayerLevelFixture::~PlayerLevelFixture() = default;

void PlayerLevelFixture::SetUp()
{
    AnimatorFixture::SetUp();
    // Each service is saved before it is replaced, and all three are in place before any level or
    // player object exists.
    m_savedStep = IBulletTimeServices::Get();
    IBulletTimeServices::Set(&m_step);
    m_savedHealth = IHealthServices::Get();
    IHealthServices::Set(&m_nullHealth);
    m_savedMatch = IMpGameServices::Get();
    IMpGameServices::Set(&m_nullMatch);
    LEVEL_RegisterComponents();
    ACTORS_RegisterComponents();
    {
        // The actors library registers the player's maker; until then the fixture does.
        CGameObject probe(1);
        // A null result means no maker is registered for the type. The component is declared after
        // its owner, so it is destroyed first.
        std::unique_ptr<IComponent> made(
            CComponentFactory::CreateComponent(PlayerComponent::kType, &probe, nullptr));
        if (!made)
            CComponentFactory::RegisterMaker(PlayerComponent::kType, &MakePlayerComponent);
    }
    // Has to run before anything is loaded: it puts the files in the folder and fills m_library,
    // which the level's own manager reads below.
    WriteFiles();

    m_fileSystem = vitrel::io::createFileSystem();
    ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_root.c_str()));
    m_objects = std::make_unique<CGameObjectManager>(m_fileSystem.get());
    m_level = std::make_unique<CLevel>();
    // The level's own library makes its pooled objects and the soldiers' weapons: it holds the
    // same templates.
    if (CGameObjectManager* own = m_level->GetGameObjectManager())
    {
        CMemoryStream libraryStream(m_library.data(), static_cast<unsigned int>(m_library.size()), false);
        ASSERT_TRUE(own->Load(&libraryStream));
    }
    m_level->SetLoadingSources(m_fileSystem.get(), m_objects.get());
    ASSERT_GE(m_level->InitLoading("level.lvc"), 0);
    // LoadStep returns 0 once loading is done; the bound of 100 keeps a level that never finishes
    // from hanging the test run.
    for (int step = 0; step < 100 && m_level->LoadStep() != 0; ++step)
    {
    }
    ASSERT_NE(m_level->GetZonesManager(), nullptr);
    m_level->GetZonesManager()->Init();
    m_zone = m_level->GetZonesManager()->FindZone(kZoneId);
    ASSERT_NE(m_zone, nullptr);
    m_zone->UpdateAddRemoveLists();
    // As the level's start does: every zone visible, so active, so its collision is searched.
    m_zone->ForceVisible();
    // Without the geometry object the player would have no floor, so setup stops here rather than
    // letting later tests fail on odd positions.
    ASSERT_NE(m_zone->FindObject(kGeometryId), nullptr);
    MakePlayer();
}

void PlayerLevelFixture::TearDown()
{
    // The level goes first: it deletes the player and was handed m_objects as a loading source.
    // The services are restored only after both are gone, so destructors still see the fixture's
    // own.
    m_level.reset();
    m_objects.reset();
    IBulletTimeServices::Set(m_savedStep);
    IHealthServices::Set(m_savedHealth);
    IMpGameServices::Set(m_savedMatch);
    AnimatorFixture::TearDown();
}

void PlayerLevelFixture::WriteFiles()
{
    writeFile("player.vdae", animtest::skeleton(), ClipLibrary(Clips()));
    GolLibraryWriter library;
    AddPlayerTemplates(library);
    AddTemplates(library);
    m_library = library.Write();
    writeBytes("gol.bin", m_library);

    lvc::LvcWriter level;
    // The zone comes before its contents, and AddZones runs last so that further zones do not come
    // between this one and its records.
    level.Zone(lvc::HeadWithId(kZoneId));
    GolBytes geometry = lvc::HeadBytes(lvc::HeadWithId(kGeometryId));
    lvc::CollisionMesh mesh = Geometry();
    // Extra geometry has to join the mesh before it is turned into bytes on the next line; it then
    // shares one collision object with the standard level.
    AddGeometry(mesh);
    geometry.Append(lvc::CollisionRecordBytes(mesh));
    level.Object(lvc::kCollisionTemplate, geometry);
    AddRecords(level);
    lvc::Head spawn = lvc::HeadWithId(kSpawnPointId);
    for (int i = 0; i < 3; ++i)
        spawn.position[i] = Layout::kSpawn[i];
    level.SpawnPoint(spawn, true, false, true, "");
    AddZones(level);
    writeBytes("level.lvc", level.Write());
}

// Last step of SetUp: a failed ASSERT returns only from this function, so no later step can run on
// a half-built player.
void PlayerLevelFixture::MakePlayer()
{
    ASSERT_NE(makeScene(), nullptr);
    m_player = new CGameObject(static_cast<short>(lvc::kPlayerTemplate));
    m_scene->grab(); // the object holds its own reference
    m_player->SetSceneNode(m_scene);
    // The components of the library's template, made and loaded as the object library makes them.
    for (int type : {16, 17, 32, 33})
    {
        IComponentBase* record = m_objects->GetComponentTemplateFromObject(lvc::kPlayerTemplate, type);
        ASSERT_NE(record, nullptr) << type;
        IComponent* component = CComponentFactory::CreateComponent(type, m_player, record);
        ASSERT_NE(component, nullptr) << type;
        // There is no per-instance stream to read: the four components are fixed and received
        // their template record at creation.
        component->Load(nullptr);
        m_player->AddComponent(component);
    }
    m_level->SetPlayer(m_player); // the level deletes it
    m_component = dynamic_cast<PlayerComponent*>(m_player->GetComponent(PlayerComponent::kType));
    m_animation =
        dynamic_cast<PlayerAnimationComponent*>(m_player->GetComponent(PlayerAnimationComponent::kType));
    m_health = dynamic_cast<CHealthComponent*>(m_player->GetComponent(CHealthComponent::kType));
    ASSERT_NE(m_component, nullptr);
    ASSERT_NE(m_animation, nullptr);
    ASSERT_NE(m_health, nullptr);
    ASSERT_NE(m_animation->animationSet, nullptr);
    // Placed before Init, at the same Layout position that was written into the level's spawn
    // point.
    m_player->SetPosition(vector3df(Layout::kSpawn[0], Layout::kSpawn[1], Layout::kSpawn[2]));
    m_player->Init(m_zone);
    // The component takes its record and body animation at initialisation; the fixture gives them
    // until it does.
    if (m_component->playerTemplate == nullptr)
        m_component->playerTemplate = Template();
    if (m_component->animation == nullptr)
        m_component->animation = m_animation;
    // Shows that the actors-collision record reached the object: radius 30 and height 180, the
    // sizes the level's distances are meant to be tested against.
    ASSERT_FLOAT_EQ(m_player->GetRadius(), Layout::kRadius);
    ASSERT_FLOAT_EQ(m_player->GetHeight(), Layout::kHeight);
}

CComponentPlayerComponent* PlayerLevelFixture::Template() const
{
    // Null when the library has no such record or it is of another class. The record comes from
    // m_objects, so don't keep the pointer past TearDown.
    return dynamic_cast<CComponentPlayerComponent*>(
        m_objects->GetComponentTemplateFromObject(lvc::kPlayerTemplate, PlayerComponent::kType));
}

void PlayerLevelFixture::Place(const vector3df& position, float yaw)
{
    m_player->SetRotation(vector3df(0.0f, 0.0f, yaw));
    m_player->SetPosition(position);
    // Has to follow SetPosition: otherwise a move from the spawn to the 20° slope at x = 1300
    // could count as 1300 units travelled in one frame.
    m_player->ResetOldPosition();
}

CGameObject* PlayerLevelFixture::AddCharacter(const vector3df& position, float radius)
{
    auto* character = new CGameObject(1);
    auto* collision = new CActorsCollisionComponent(character);
    // Same record layout as the player's, with only the radius changed. The bytes stay in a local
    // that outlives the stream reading them.
    const GolBytes bytes = lvc::ActorsCollisionRecordBytes(radius, Layout::kHeight, Layout::kCrouchHeight);
    CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
    collision->Load(&stream);
    character->AddComponent(collision);
    // Position and collision are set before the zone takes the object, so it is complete when the
    // zone's lists are updated.
    character->SetPosition(position);
    character->SetZone(m_zone); // the zone owns it from here on
    m_zone->UpdateAddRemoveLists();
    return character;
}

} // namespace playertest
