// The local player hurt, killed, respawned and saved: the feedback of a hit and the spawn
// protection, the death animation and the minigame's own failure, a match client's single respawn
// request, checkpoints at spawn points, the player's checkpoint block, cinematics and the reload.
// The player stands in a writer-made level with a real health component and a body animation
// built from writer-made clips; the services above the player are recording fakes.

#include "AnimatorFixture.h"
#include "PlayerTestServices.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Timer.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/CPlayerObjectiveComponent.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentHealth.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

// ---- Recording services ----

class Sounds : public playertest::RecordingSound
{
public:
    // Only the label is kept; position, fade and ducking are dropped, so tests in this file can
    // judge which sounds played and how often, but not where or how.
    long long Play(const char* label, const vector3df&, int, bool) override
    {
        played.emplace_back(label);
        return 1;
    }
    // The fade is cut to whole milliseconds so that the list can be compared exactly with a vector
    // of ints.
    void StopMusic(float fadeMs) override { musicStops.push_back(static_cast<int>(fadeMs)); }

    /// How many of the played labels begin with `prefix`.
    int Count(const std::string& prefix) const
    {
        // Comparing from position 0 over the prefix's length tests only the start of a label, so
        // "sfx_mc_hurt_" counts sfx_mc_hurt_1 and sfx_mc_hurt_5 alike. A label shorter than the
        // prefix simply compares unequal.
        int n = 0;
        for (const std::string& label : played)
            n += label.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> played;
    std::vector<int> musicStops;
};

class Weapons : public playertest::RecordingWeapons
{
public:
    int GetCurrentWeaponPickupTemplateId() override { return pickup; }
    // Template id handed out as the current weapon's pickup. The match test sets 9091 and expects
    // that number as the first value of the announced object.
    int pickup = -1;
};

class BulletTime : public playertest::RecordingBulletTime
{
public:
    // Clears the flag and counts each call, even when bullet time was already off, so a test can
    // check either the result or the number of requests.
    void Deactivate() override
    {
        active = false;
        ++deactivations;
    }
    int deactivations = 0;
};

class Hud : public playertest::RecordingHud
{
public:
    void HudSetButtonState(int id, int state) override { buttons.push_back({id, state}); }
    void HudSetTargetObjective(const vector3df& position) override { objectives.push_back(position); }
    void HudSetCrouching(bool crouch, bool force) override
    {
        // The base recorder still gets the call; the pair is kept as well because tests check the
        // force flag together with the crouch flag.
        RecordingHud::HudSetCrouching(crouch, force);
        crouchCalls.push_back({crouch, force});
    }

    /// How many of the calls are `call`.
    int Count(const std::string& call) const
    {
        // Unlike the sound counter this wants the whole call to be equal, not just its beginning.
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
    std::vector<std::pair<int, int>> buttons;
    std::vector<vector3df> objectives;
    std::vector<std::pair<bool, bool>> crouchCalls;
};

/// A match manager that records what the player sends; it is never the server.
class Match : public MpManager
{
public:
    void MP_AddCreateObjectMessage(int templateId, int replicatedId, int zoneIndex,
                                   const vector3df& position) override
    {
        // The ids go into one list and the position into a parallel one, so created[i] and
        // createdAt[i] describe the same message.
        created.push_back({templateId, replicatedId, zoneIndex});
        createdAt.push_back(position);
    }
    void MP_ClientAddRequestRespawnMessage() override { ++respawnRequests; }
    std::vector<std::vector<int>> created;
    std::vector<vector3df> createdAt;
    int respawnRequests = 0;
};

// This counter and the clock below live at namespace scope because the lambdas that use them
// capture nothing and can reach only statics.
int s_checkpointSaves = 0;
std::uint32_t s_wallClock = 0;

/// Clips of the player's body: the idle pose, the two pistol hurt clips and the death fall.
testsupport::VdaeAnimationLibrary PlayerClips()
{
    // All clips lie one after the other on a single timeline, and every animated node gets two
    // keys per clip, one at its start and one at its end.
    testsupport::VdaeAnimationLibrary lib;
    const char* names[] = {"mc_pistol_idle_all", "mc_pistol_hurt", "mc_pistol_hurt2", "mc_death_front"};
    std::vector<std::int32_t> times;
    std::vector<float> root;
    std::vector<float> rest;
    int start = 0;
    for (const char* name : names)
    {
        // Each clip lasts 500 and the next starts 501 later, giving 0–500, 501–1001, 1002–1502 and
        // 1503–2003. The gap of one keeps the last key of a clip from sharing its time with the
        // first key of the next.
        lib.clips.push_back({name, start, start + 500});
        times.insert(times.end(), {start, start + 500});
        // Two x, y, z keys per clip: the root stays at the origin and the bones at (1, 0, 0), so
        // the clips differ in name and time range but not in movement.
        root.insert(root.end(), {0, 0, 0, 0, 0, 0});
        rest.insert(rest.end(), {1, 0, 0, 1, 0, 0});
        start += 501;
    }
    // After the loop `start` is 4 × 501 = 2004, so the unnamed default clip covers all four
    // ranges.
    lib.defaultClip = {"", 0, start};
    lib.animations.push_back(vitrel::test::positionKeys("Bip01-node", times, root));
    for (const char* bone : {"Bip01_Spine-node", "Bip01_Spine1-node", "Bip01_Head-node"})
        lib.animations.push_back(vitrel::test::positionKeys(bone, times, rest));
    return lib;
}

CDamage Hit(float amount)
{
    // Every hit has the same damage type, so differences between cases come from the amount or
    // from the player's condition.
    CDamage damage;
    damage.m_amount = amount;
    damage.m_damageType = 15;
    return damage;
}

class PlayerDamageTest : public animtest::AnimatorFixture
{
protected:
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        // The shell services are global. The current set is saved, a copy with one entry replaced
        // is installed, and TearDown puts the saved set back, so other tests keep theirs.
        m_savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell = m_savedShell;
        shell.saveCheckPoint = []()
        {
            ++s_checkpointSaves;
            return true;
        };
        LEVEL_InstallShellServices(shell);
        // The counter is static and outlives a fixture, so each test has to start it at zero.
        s_checkpointSaves = 0;
        // Needs the base fixture's SetUp to have run, and must come before MakePlayer, whose
        // animation record names this file.
        writeFile("player.vdae", animtest::skeleton(), PlayerClips());
    }
    void TearDown() override
    {
        // Players go first: their components point to the camera and their objects may stand in
        // zones of the level, so both must outlive them.
        m_players.clear();
        m_camera.reset();
        // Tests that never call MakeLevel have no level here.
        if (m_level)
            m_level->SetPlayer(nullptr);
        m_level.reset();
        LEVEL_InstallShellServices(m_savedShell);
        // Drops the clock hook that the match test installs; it is global and would otherwise feed
        // s_wallClock to later tests.
        vitrel::os::Timer::setWallClock(nullptr);
        AnimatorFixture::TearDown();
    }

    /// The level: zone 1 with the enabled spawn point 7 at (100, 200, 0) facing yaw 90, zone 2
    /// without spawn points, zone 3 whose only spawn point has id −1, and the objective object 50
    /// in zone 1 at (5, 6, 7).
    void MakeLevel()
    {
        // A spawn point belongs to the zone written just before it, so the order of these writer
        // calls decides the layout.
        lvc::LvcWriter writer;
        writer.Zone(lvc::HeadWithId(1));
        lvc::Head point = lvc::HeadWithId(7);
        point.position[0] = 100.0f;
        point.position[1] = 200.0f;
        point.rotation[2] = 90.0f;
        // With false the point is left enabled; SaveGame's cases depend on that, as they look for
        // the first enabled point of a zone.
        writer.SpawnPoint(point, false);
        writer.Zone(lvc::HeadWithId(2));
        writer.Zone(lvc::HeadWithId(3));
        writer.SpawnPoint(lvc::HeadWithId(-1), false);
        // A failed ASSERT returns from MakeLevel only, not from the test that called it.
        ASSERT_TRUE(lvc::WriteFile(m_root + "/level.lvc", writer.Write()));
        m_level.reset(new CLevel());
        m_level->SetLoadingSources(m_device->getFileSystem().get(), nullptr);
        ASSERT_GE(m_level->InitLoading("level.lvc"), 0);
        // LoadStep returns nonzero while there is more to load. The limit of 100 steps keeps a
        // load that never ends from hanging the test run.
        for (int steps = 0; steps < 100 && m_level->LoadStep() != 0; ++steps)
        {
        }
        const std::vector<CZone*>& zones = m_level->GetZonesManager()->GetZones();
        // Each initialisation pass runs over all zones before the next begins, so no zone enters a
        // phase while another still lacks the previous one.
        for (CZone* zone : zones)
            zone->Init1();
        for (CZone* zone : zones)
            zone->InitZones();
        for (CZone* zone : zones)
            zone->Init2();
        for (CZone* zone : zones)
            zone->UpdateAddRemoveLists();

        // The number 400 is not what the objective is found by: that is the placement's id 50,
        // which the checkpoint tests store in objectiveObjectId.
        auto* objective = new CGameObject(400);
        auto* placement = new CComponentBase();
        placement->m_id = 50;
        placement->m_visible = true;
        objective->InitComponentBase(placement, true);
        objective->AddComponent(new CPlayerObjectiveComponent(objective));
        objective->SetPosition(vector3df(5, 6, 7));
        // The add is followed by a list update, as after the passes above, so that object 50 is in
        // place before a test loads a checkpoint that refers to it.
        Zone(1)->AddObject(objective);
        Zone(1)->UpdateAddRemoveLists();
        // No spawn point has the id 99, so a test that still reads 99 afterwards knows that
        // nothing set the start point.
        m_level->SetPlayerStartSpawnPointId(99);
    }

    // Looks the zone up by its id, not by its index, and needs MakeLevel to have run, since
    // m_level is null before.
    CZone* Zone(int id) const { return m_level->GetZonesManager()->FindZone(id); }

    /// A player object with a 100-point health component, the body animation and the player
    /// component, which holds the camera.
    PlayerComponent* MakePlayer()
    {
        auto player = std::make_unique<Player>();
        // Set before the health component takes the record as its template and loads, so the
        // player starts with 100 points.
        player->record.m_health = 100.0f;
        auto* health = new CHealthComponent(&player->object);
        health->SetTemplate(&player->record);
        health->Load(nullptr);
        player->object.AddComponent(health);
        health->Init();

        testsupport::PlayerAnimationRecord record{"body", {"player.vdae", ""}};
        const testsupport::GolBytes bytes = record.Write();
        // The animation component loads from a record built in memory that names player.vdae, the
        // file written in SetUp.
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        auto* animation = new PlayerAnimationComponent(&player->object);
        animation->Load(&stream);
        player->object.AddComponent(animation);

        auto* component = new PlayerComponent(&player->object);
        player->object.AddComponent(component);
        // The animation and the camera are set by hand, so the player component works without any
        // lookup of its own.
        component->animation = animation;
        // The camera is created once and shared by all players of a test, so shake effects add up
        // across them. A test that counts effects per case must replace it.
        if (!m_camera)
            m_camera.reset(new CGameCamera());
        component->camera = m_camera.get();
        m_players.push_back(std::move(player));
        // The pointer stays valid until TearDown: m_players holds each player through a
        // unique_ptr, so growth of the vector does not move the player itself.
        return component;
    }

    // Sets the health directly instead of dealing damage, so no hit feedback comes from it: in the
    // first test both death sounds stem from the two hits.
    static void Kill(PlayerComponent* player) { player->GetOwner()->SetHealth(0.0f); }

    struct Player
    {
        Player() : object(0) {}
        // Declared before the object and so destroyed after it, because the health component is
        // given this record's address.
        CComponentHealth record;
        CGameObject object;
    };

    // No test hands these recorders to the player; they only have to exist, as members, for as
    // long as he does.
    Sounds m_sounds;
    Weapons m_weapons;
    BulletTime m_bulletTime;
    Hud m_hud;
    SLevelShellServices m_savedShell;
    std::unique_ptr<CLevel> m_level;
    std::unique_ptr<CGameCamera> m_camera;
    std::vector<std::unique_ptr<Player>> m_players;
};

// ---- Hits ----

TEST_F(PlayerDamageTest, AHitWhileDeadReplaysTheDeathSoundAndEntersDeathAgain)
{
    PlayerComponent* player = MakePlayer();
    Kill(player);
    player->ReceiveDamage(Hit(30));
    EXPECT_EQ(player->state, PlayerComponent::PLAYER_STATE_DEATH);
    // The state already is death, so only previousState can show that it was set again: it moves
    // from the earlier state to death as well.
    player->ReceiveDamage(Hit(30));
    EXPECT_EQ(player->state, PlayerComponent::PLAYER_STATE_DEATH);
    EXPECT_EQ(player->previousState, PlayerComponent::PLAYER_STATE_DEATH) << "state 10 is set again";
    EXPECT_EQ(m_sounds.Count("sfx_mc_death_"), 2);
    EXPECT_EQ(m_sounds.Count("sfx_mc_hurt_"), 0);
    EXPECT_FALSE(player->animation->HurtAnimRunning());
    EXPECT_TRUE(m_camera->GetShakeEffects().empty()) << "a dead player's camera does not shake";
}

TEST_F(PlayerDamageTest, HitsShakeTheCameraAndHurtOnlyOutsideProtectionCinematicsAndMinigames)
{
    struct Case
    {
        const char* name;
        // Milliseconds of the 3000 ms spawn protection still running when the hit lands.
        int protectionLeft;
        bool sniperZoom;
        bool cinematic;
        int state;
        // Expected shake amplitudes. Of all the conditions only the sniper zoom changes them, from
        // 0.33 and 0.75 down to 0.08 and 0.15.
        float yaw, pitch;
        bool hurt;
    };
    const Case cases[] = {
        {"spawn protection running", 1, false, false, 0, 0.33f, 0.75f, false},
        {"unprotected", 0, false, false, 0, 0.33f, 0.75f, true},
        {"unprotected, sniper zoom", 0, true, false, 0, 0.08f, 0.15f, true},
        {"cinematic", 0, false, true, 0, 0.33f, 0.75f, false},
        {"minigame", 0, false, false, 3, 0.33f, 0.75f, false},
    };
    MakeLevel();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_sounds.played.clear();
        PlayerComponent* player = MakePlayer();
        // A fresh camera per case, so that exactly one shake effect can be expected. MakePlayer
        // has already assigned the shared one, hence the assignment that follows.
        m_camera.reset(new CGameCamera());
        player->camera = m_camera.get();
        player->GetOwner()->SetZone(Zone(1));
        // SpawnPlayer finds its place by the start point's id, and 7 is in zone 1. Spawning is
        // what starts the 3000 ms protection.
        m_level->SetPlayerStartSpawnPointId(7);
        player->SpawnPlayer();
        ASSERT_EQ(player->spawnProtectionTimer, 3000);
        // Runs the timer down to the wanted rest: 3000 − 1 = 2999 leaves 1 ms, the last moment
        // that still protects, and 3000 − 0 leaves none.
        player->UpdateTimers(3000 - c.protectionLeft);
        m_level->SetSniperZoom(c.sniperZoom);
        player->watchingCinematic = c.cinematic;
        // Written straight into the field after spawning, so no state-entry code runs and only the
        // check made by the hit itself is tested.
        player->state = c.state;

        player->ReceiveDamage(Hit(10));
        // The shake is expected in every case, including those without hurt: protection,
        // cinematics and minigames hold back the clip and the sound only.
        ASSERT_EQ(m_camera->GetShakeEffects().size(), 1u);
        EXPECT_EQ(m_camera->GetShakeEffects()[0].timeLeft, 250);
        EXPECT_FLOAT_EQ(m_camera->GetShakeEffects()[0].yawAmplitude, c.yaw);
        EXPECT_FLOAT_EQ(m_camera->GetShakeEffects()[0].pitchAmplitude, c.pitch);
        EXPECT_EQ(player->animation->HurtAnimRunning(), c.hurt);
        EXPECT_EQ(m_sounds.Count("sfx_mc_hurt_"), c.hurt ? 1 : 0);
    }
    m_level->SetSniperZoom(false);
}

TEST_F(PlayerDamageTest, AHurtClipPlayingTakesNoSecondHurtButTheShake)
{
    PlayerComponent* player = MakePlayer();
    player->ReceiveDamage(Hit(10));
    // No animation update runs between the hits, so the first hurt clip is still playing. The
    // second hit adds a shake, giving two effects, but no second sound. The player never spawned
    // here, so no protection stands in the way of the first.
    player->ReceiveDamage(Hit(10));
    EXPECT_EQ(m_sounds.Count("sfx_mc_hurt_"), 1);
    EXPECT_EQ(m_camera->GetShakeEffects().size(), 2u);
    // Strings compare in alphabetical order, so the bounds admit the labels from sfx_mc_hurt_1 to
    // sfx_mc_hurt_5. Any sound of another kind fails too, for example a death sound, which sorts
    // before them.
    for (const std::string& label : m_sounds.played)
        EXPECT_TRUE(label >= "sfx_mc_hurt_1" && label <= "sfx_mc_hurt_5") << label;
}

// ---- Death ----

TEST_F(PlayerDamageTest, DeathPlaysTheFallExceptWhenAMinigameHandlesItsOwnFailure)
{
    struct Case
    {
        int previousState;
        const char* level;
        bool fall;
    };
    // The first case skips the fall and the next two change one condition each: state 3 in another
    // level, then another state in the same level. Both must hold together for the minigame to
    // keep its own failure.
    const Case cases[] = {
        {3, "us_level_004.lvc", false},
        {3, "nc_mission_01.lvc", true},
        {0, "us_level_004.lvc", true},
        {5, "nc_mission_01.lvc", true},
    };
    MakeLevel();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.previousState) + " " + c.level);
        m_sounds.musicStops.clear();
        m_bulletTime.deactivations = 0;
        // Changes the level's name only; the zones stay those loaded by MakeLevel.
        m_level->SetFileName(c.level);
        PlayerComponent* player = MakePlayer();
        // Cleared after the player is built, so calls made while setting him up do not count.
        m_weapons.calls.clear();
        // StartDeath is called directly, so the fields it decides by are set by hand first.
        player->previousState = c.previousState;
        player->state = PlayerComponent::PLAYER_STATE_DEATH;
        player->StartDeath();
        const int fall = player->animation->GetAnimnationIdFromName("mc_death_front");
        // A lookup that fails must stop the case here, or a negative id could match a clip id that
        // was never set.
        ASSERT_GE(fall, 0);
        EXPECT_EQ(player->animation->commonClipId == fall, c.fall);
        // With the fall come exactly one stop of the weapon, one music stop with a fade of 0 and
        // one end of bullet time; without it none of the three happens.
        EXPECT_EQ(m_weapons.calls,
                  c.fall ? std::vector<std::string>{"stopShooting!"} : std::vector<std::string>{});
        EXPECT_EQ(m_sounds.musicStops, c.fall ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(m_bulletTime.deactivations, c.fall ? 1 : 0);
    }
}

TEST_F(PlayerDamageTest, DeathIsFinishedOnceTheFallHasPlayed)
{
    PlayerComponent* player = MakePlayer();
    EXPECT_FALSE(player->DeathFinished()) << "alive";
    player->state = PlayerComponent::PLAYER_STATE_DEATH;
    player->StartDeath();
    EXPECT_FALSE(player->DeathFinished());
    // Eight steps of 50 ms make 400, short of the clip's 500. The four steps of the next loop
    // bring it to 600, past the end.
    for (int t = 0; t < 400; t += 50)
        player->animation->Update(50);
    EXPECT_FALSE(player->DeathFinished()) << "400 of the fall's 500 ms";
    for (int t = 0; t < 200; t += 50)
        player->animation->Update(50);
    EXPECT_TRUE(player->DeathFinished());
    // The fall is over, yet camera state 3 makes the death unfinished again, and state 0 finishes
    // it. The answer is worked out from both at each call and is not remembered.
    m_camera->SetState(3);
    EXPECT_FALSE(player->DeathFinished()) << "the death camera still turns";
    m_camera->SetState(0);
    EXPECT_TRUE(player->DeathFinished());
}

TEST_F(PlayerDamageTest, AMatchClientAsksOnceForItsRespawnSixSecondsAfterDeath)
{
    const std::uint32_t savedStart = vitrel::os::g_appStart;
    // With the application's start at 0 the timer's time equals s_wallClock, which is why
    // mpDeathTime can be expected to be exactly 100000.
    vitrel::os::g_appStart = 0;
    vitrel::os::Timer::setWallClock([]() { return s_wallClock; });
    Match match;
    m_weapons.pickup = 9091;
    PlayerComponent* player = MakePlayer();
    player->GetOwner()->SetPosition(vector3df(1, 2, 3));

    s_wallClock = 100000;
    // The first call puts the player into the death state, notes the time and announces the
    // dropped weapon. Later calls only wait for the respawn.
    player->UpdateMultiplayerDeath();
    EXPECT_EQ(player->state, PlayerComponent::PLAYER_STATE_DEATH);
    EXPECT_EQ(player->mpDeathTime, 100000);
    ASSERT_EQ(match.created.size(), 1u);
    EXPECT_EQ(match.created[0], (std::vector<int>{9091, 0, -1}));
    // The weapon is announced 10 above the player's own y: 2 becomes 12.
    EXPECT_EQ(match.createdAt[0], vector3df(1, 12, 3));

    const struct
    {
        std::uint32_t now;
        int requests;
    } steps[] = {{103000, 0}, {106000, 0}, {106001, 1}, {106002, 1}, {200000, 1}, {2000000000, 1}};
    for (const auto& step : steps)
    {
        s_wallClock = step.now;
        player->UpdateMultiplayerDeath();
        EXPECT_EQ(match.respawnRequests, step.requests) << step.now;
    }
    EXPECT_EQ(match.created.size(), 1u) << "the dropped weapon is announced once";
    // The start time is global, so the value found at the beginning is put back.
    vitrel::os::g_appStart = savedStart;
}

TEST_F(PlayerDamageTest, ARespawnHealsThePlayerAndFollowsHisZone)
{
    MakeLevel();
    PlayerComponent* player = MakePlayer();
    // The player stands in zone 2 while the level is teleported to zone 1. A current zone of 2
    // afterwards can therefore come only from the player's own zone.
    player->GetOwner()->SetZone(Zone(2));
    m_level->GetZonesManager()->TeleportInZone(Zone(1));
    Kill(player);
    // A nonzero death time, so that the 0 expected below shows that Respawn clears it.
    player->mpDeathTime = 2147477646;
    player->Respawn();
    EXPECT_FLOAT_EQ(player->GetOwner()->GetHealth(), 100.0f);
    EXPECT_FALSE(player->GetOwner()->IsDead());
    EXPECT_EQ(player->mpDeathTime, 0);
    EXPECT_EQ(m_level->GetZonesManager()->GetCurrentZone(), Zone(2));
    EXPECT_FALSE(m_level->GetZonesManager()->IsTeleported());
    // One forced call to stand up, even though nothing made this player crouch before.
    EXPECT_EQ(m_hud.crouchCalls, (std::vector<std::pair<bool, bool>>{{false, true}}));
}

// ---- Checkpoints ----

TEST_F(PlayerDamageTest, SaveGameNeedsALivingPlayerAndASpawnPointWithAnId)
{
    struct Case
    {
        const char* name;
        int zone;
        bool explicitPoint;
        bool dead;
        int saved; // the start spawn point afterwards; 99 when nothing is saved
    };
    const Case cases[] = {
        {"zone's first enabled spawn point", 1, false, false, 7},
        {"given spawn point", 2, true, false, 7},
        {"zone without spawn points", 2, false, false, 99},
        {"spawn point of id -1", 3, false, false, 99},
        {"dead", 1, false, true, 99},
        {"dead with a given spawn point", 1, true, true, 99},
    };
    MakeLevel();
    // The same point is given to a player in zone 2 in one case, which shows that an explicit
    // point need not lie in his zone.
    CSpawnPointObject* seven = Zone(1)->FindSpawnPoint(7);
    ASSERT_NE(seven, nullptr);
    // Makes sure that zone 3 does have an enabled point, so the refusal in its case is due to the
    // id −1 and not to a missing point.
    ASSERT_NE(Zone(3)->FindFirstSpawnPointEnabled(), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_checkpointSaves = 0;
        m_level->SetPlayerStartSpawnPointId(99);
        PlayerComponent* player = MakePlayer();
        player->GetOwner()->SetZone(Zone(c.zone));
        if (c.dead)
            Kill(player);
        // The result is false whether or not a checkpoint was saved, so success is read from the
        // start point's id and the save counter.
        EXPECT_FALSE(player->SaveGame(c.explicitPoint ? seven : nullptr));
        EXPECT_EQ(m_level->GetPlayerStartSpawnPointId(), c.saved);
        EXPECT_EQ(s_checkpointSaves, c.saved == 99 ? 0 : 1);
    }
}

TEST_F(PlayerDamageTest, CheckpointBlockIsSpawnPointRunSprintAndObjectiveBigEndian)
{
    MakeLevel();
    // Four different bytes, so a swapped byte order would show.
    m_level->SetPlayerStartSpawnPointId(0x01020304);
    PlayerComponent* player = MakePlayer();
    player->autoRun = true;
    player->autoSprint = false;
    // As a 32-bit two's complement number −2 is FF FF FF FE, which also shows that the sign
    // survives the write.
    player->objectiveObjectId = -2;
    CMemoryStream stream(64);
    player->SaveSave(&stream);
    // 4 bytes of spawn point, one for run, one for sprint and 4 of objective: 10 in all. GetSize
    // is expected to give these written bytes, not the 64 the stream was made with.
    const std::vector<unsigned char> expected = {0x01, 0x02, 0x03, 0x04, 1, 0, 0xFF, 0xFF, 0xFF, 0xFE};
    ASSERT_EQ(stream.GetSize(), static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<unsigned char>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()),
              expected);
}

TEST_F(PlayerDamageTest, CheckpointBlockRoundTripsAndSpawnsThePlayerAtItsSpawnPoint)
{
    struct Case
    {
        const char* name;
        int objective;
        bool objectiveShown;
    };
    const Case cases[] = {
        {"objective object", 50, true},
        {"no objective", -1, false},
        {"objective object gone", 4242, false},
    };
    MakeLevel();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_hud.objectives.clear();
        m_hud.crouchCalls.clear();
        m_level->SetPlayerStartSpawnPointId(7);
        PlayerComponent* saver = MakePlayer();
        saver->autoRun = false;
        saver->autoSprint = true;
        saver->objectiveObjectId = c.objective;
        CMemoryStream stream(64);
        saver->SaveSave(&stream);

        // The id is moved away from 7 after saving, so the 7 checked below can only come from the
        // block.
        m_level->SetPlayerStartSpawnPointId(99);
        PlayerComponent* loader = MakePlayer();
        m_level->SetPlayer(loader->GetOwner());
        // The loader starts with the opposite of what was saved, and also sprinting and dead, so
        // every value checked must really have been overwritten or reset.
        loader->autoRun = true;
        loader->sprinting = true;
        loader->state = PlayerComponent::PLAYER_STATE_DEATH;
        // Saving left the position at the end of the block; loading has to start at its first
        // byte.
        stream.SetPos(0);
        loader->SaveLoad(&stream);
        m_level->SetPlayer(nullptr);

        EXPECT_EQ(m_level->GetPlayerStartSpawnPointId(), 7);
        EXPECT_FALSE(loader->autoRun);
        EXPECT_TRUE(loader->autoSprint);
        // The id is kept even when no object has it: 4242 stays stored, and only the target on the
        // HUD is left out.
        EXPECT_EQ(loader->objectiveObjectId, c.objective);
        if (c.objectiveShown)
        {
            EXPECT_EQ(m_hud.objectives, std::vector<vector3df>{vector3df(5, 6, 7)});
        }
        else
        {
            EXPECT_TRUE(m_hud.objectives.empty());
        }
        // Spawned at spawn point 7 of zone 1, protected, standing, back in play.
        EXPECT_EQ(loader->GetOwner()->GetPosition(), vector3df(100, 200, 0));
        EXPECT_FLOAT_EQ(loader->GetOwner()->GetRotation().Z, 90.0f);
        EXPECT_EQ(loader->GetOwner()->GetZone(), Zone(1));
        EXPECT_EQ(m_level->GetZonesManager()->GetCurrentZone(), Zone(1));
        EXPECT_EQ(loader->spawnProtectionTimer, 3000);
        EXPECT_EQ(loader->state, PlayerComponent::PLAYER_STATE_NORMAL);
        EXPECT_FALSE(loader->sprinting);
        EXPECT_EQ(m_hud.crouchCalls, (std::vector<std::pair<bool, bool>>{{false, true}}));
    }
}

TEST_F(PlayerDamageTest, ACutCheckpointBlockChangesNothing)
{
    MakeLevel();
    m_level->SetPlayerStartSpawnPointId(7);
    PlayerComponent* saver = MakePlayer();
    saver->autoRun = true;
    saver->autoSprint = true;
    saver->objectiveObjectId = 50;
    CMemoryStream full(64);
    saver->SaveSave(&full);

    // Tries every length from 0 to one byte short of the full 10. At length 6, for instance, the
    // start point and both flags are complete and only the objective is missing, yet none of them
    // may be applied. The block must be read whole before anything changes.
    for (int length = 0; length < full.GetSize(); ++length)
    {
        SCOPED_TRACE(length);
        m_level->SetPlayerStartSpawnPointId(99);
        PlayerComponent* loader = MakePlayer();
        // A place that is neither the spawn point nor the origin, so a spawn would be noticed.
        loader->GetOwner()->SetPosition(vector3df(-1, -1, -1));
        loader->state = PlayerComponent::PLAYER_STATE_DEATH;
        CMemoryStream cut(full.GetBuffer(), static_cast<unsigned int>(length), false);
        // Created anew for each length, so every single cut has to log its own error.
        vitrel::test::LogCapture log;
        loader->SaveLoad(&cut);
        EXPECT_EQ(m_level->GetPlayerStartSpawnPointId(), 99);
        EXPECT_FALSE(loader->autoRun);
        EXPECT_FALSE(loader->autoSprint);
        EXPECT_EQ(loader->objectiveObjectId, -1);
        EXPECT_EQ(loader->GetOwner()->GetPosition(), vector3df(-1, -1, -1)) << "not spawned";
        EXPECT_EQ(loader->state, PlayerComponent::PLAYER_STATE_DEATH);
        bool logged = false;
        for (const auto& entry : log.entries)
            logged = logged || entry.level == vitrel::ELL_ERROR;
        EXPECT_TRUE(logged);
    }
    // Checked after all lengths: none of the cut blocks may have set a target.
    EXPECT_TRUE(m_hud.objectives.empty());
}

// ---- Cinematics and reloads ----

TEST_F(PlayerDamageTest, ACinematicTakesThePlayerOutOfPlayAndGivesHimBack)
{
    PlayerComponent* player = MakePlayer();
    m_bulletTime.active = true;
    player->aimYawOffset = 30.0f;
    player->StartCinematic(vector3df(0, 100, 0), 2.0f);
    EXPECT_TRUE(player->IsWatchingCinematic());
    EXPECT_EQ(player->state, PlayerComponent::PLAYER_STATE_CINEMATIC);
    EXPECT_FALSE(m_bulletTime.active);
    EXPECT_EQ(m_hud.crouchCalls, (std::vector<std::pair<bool, bool>>{{false, true}}));
    // The second start must not send another stand-up call, so the count stays at 1.
    player->StartCinematic(vector3df(0, 100, 0), 2.0f);
    EXPECT_EQ(m_hud.crouchCalls.size(), 1u) << "a second start is ignored";

    player->EndCinematic();
    EXPECT_FALSE(player->IsWatchingCinematic());
    EXPECT_EQ(player->state, PlayerComponent::PLAYER_STATE_NORMAL);
    // The 30° set before the cinematic are gone once it has ended.
    EXPECT_FLOAT_EQ(player->aimYawOffset, 0.0f);
}

TEST_F(PlayerDamageTest, AfterACinematicTheWeaponShowsUnlessTheBagIsCarried)
{
    struct Case
    {
        int group;
        std::vector<std::string> shown;
    };
    // Group 7 is the one that keeps the weapon hidden; for 0 and 2 exactly one show call is
    // expected.
    const Case cases[] = {{0, {"weapon+"}}, {2, {"weapon+"}}, {7, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        PlayerComponent* player = MakePlayer();
        player->StartCinematic(vector3df(0, 100, 0), 2.0f);
        // Set while the cinematic runs, because the group is what EndCinematic decides by. The
        // calls are cleared after it so that only those of the end count.
        player->animation->SetCurrentWeaponAnimationGroup(c.group);
        ASSERT_EQ(player->animation->weaponAnimGroup, c.group);
        m_weapons.calls.clear();
        player->EndCinematic();
        EXPECT_EQ(m_weapons.calls, c.shown);
    }
}

TEST_F(PlayerDamageTest, BeforeAReloadThePlayerForgetsHisHuntersAndReleasesFireAndSprint)
{
    PlayerComponent* player = MakePlayer();
    // This enemy is destroyed when the test body ends, before the fixture's player, so the player
    // must have let go of it by then.
    CGameObject enemy(9);
    player->targetedBy.insert(&enemy);
    player->lastTargetedByCount = 1;
    m_hud.calls.clear();
    m_hud.buttons.clear();
    player->BeforeReload();
    EXPECT_TRUE(player->targetedBy.empty());
    EXPECT_EQ(player->lastTargetedByCount, 0);
    EXPECT_EQ(m_hud.Count("clearRadar"), 1);
    // Both buttons go to state 0, in this order, and no other button is touched.
    EXPECT_EQ(m_hud.buttons, (std::vector<std::pair<int, int>>{{1, 0}, {15, 0}}));
}

} // namespace
