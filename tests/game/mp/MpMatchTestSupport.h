/*
 * Gives match tests a fixture in which the real MpManager and Comms talk over sockets while the
 * game and HUD above them only take notes. A test calls makePlayers, then startServer with
 * joinPeer or startClient, feeds messages in with deliver and reads the effects from game.calls,
 * hud.calls and the health components, or from the wire with received. The services are global, so
 * SetUp installs the recorders and TearDown puts the former ones back. Time is moved by hand
 * through s_now.
 */
#pragma once

// A match manager on loopback against hand-driven raw peers, with recorded game services, for the
// match message and clock sync tests.
#include "tests/support/services/CNullDamageReceiver.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CDamage.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/IHudServices.h"
#include "tests/game/mp/CommsTestSupport.h"
#include "tests/game/objects/ObjectFakes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullMpGameServices.h"

namespace mptest
{

using commstest::Bytes;
using vector3df = vitrel::core::vector3d<float>;

/// A health component (id 17) that takes each damage's amount off its hit points.
class Health : public fakes::FakeComponent, public CNullDamageReceiver, public IHealthListeners
{
public:
    Health(CGameObject* owner, float health) : FakeComponent(owner, 17), m_health(health) {}
    void ReceiveDamage(CDamage& damage) override
    {
        // A copy is kept, so a test can still look at the damage after the caller's object is
        // gone.
        m_damages.push_back(damage);
        // There is no lower limit: 100 points hit for 130 leave -30, which IsDead treats like 0.
        m_health -= damage.m_amount;
    }
    bool IsDead() const override { return m_health <= 0.0f; }
    // Death and hurt listeners share one array, so a listener added to either is found in both.
    CComponentListenerArray& GetDeathListeners() override { return m_listeners; }
    CComponentListenerArray& GetHurtListeners() override { return m_listeners; }
    float GetHealth() const override { return m_health; }
    void SetHealth(float health) override { m_health = health; }
    float GetMaxHealth() const override { return 100.0f; }
    float m_health;
    std::vector<CDamage> m_damages;
    CComponentListenerArray m_listeners;
};

/// The game above the match manager, recorded: zones 0..19 exist, pickups are the objects put in
/// `pickups`, every player's weapon is 9053.
class RecordingGame : public CNullMpGameServices
{
public:
    static constexpr int kZones = 20;
    RecordingGame()
    {
        // Zone ids begin at 100, so index 5 has id 105 and a mix-up of index and id is noticed.
        for (int i = 0; i < kZones; ++i)
            zones.emplace_back(new fakes::FakeZone(100 + i));
    }
    IZone* GetZoneByIndex(int index) override
    {
        // An index outside 0 to 19 gives null, which lets a test send a zone number that does not
        // exist.
        return index >= 0 && index < kZones ? zones[index].get() : nullptr;
    }
    int GetZoneIndex(const IZone* zone) override
    {
        for (int i = 0; i < kZones; ++i)
            if (zones[i].get() == zone)
                return i;
        return -1;
    }
    CGameObject* FindObjectById(int id) override
    {
        auto it = pickups.find(id);
        return it == pickups.end() ? nullptr : it->second;
    }
    CGameObject* CreateReplicatedObject(int templateId, int& replicatedId, int zoneIndex,
                                        const vector3df&) override
    {
        // Noted before anything is decided, so a refused creation appears as well, and a request
        // for a new id appears with -1 and not with the id it is given.
        note("create " + std::to_string(templateId) + " " + std::to_string(replicatedId) + " " +
             std::to_string(zoneIndex));
        // Template 999 is the one that cannot be created, for tests of the failing path.
        if (templateId == 999)
            return nullptr;
        // -1 asks for a new id, handed out from 70 upwards; any other id came from elsewhere and
        // is kept.
        if (replicatedId == -1)
            replicatedId = nextReplicatedId++;
        // The same member is returned for every creation, so the caller must not delete it and
        // cannot tell two creations apart by address.
        return &created;
    }
    int GetReplicatedObjectCount() override { return replicatedCount; }
    bool GetReplicatedObject(int i, int& templateId, int& replicatedId, int& zoneIndex,
                             vector3df& position) override
    {
        // Values follow from the index so that a test can predict them: entry 23 has template 523,
        // id 23 and zone 23 % 20 = 3.
        templateId = 500 + i;
        replicatedId = i;
        zoneIndex = i % kZones;
        position = vector3df(1.0f, 2.0f, 3.0f);
        return true;
    }
    // Not random here: team 1 gets spawn point 41, which lets a test expect an exact respawn line.
    int GetRandomSpawnPoint(int team) override { return 40 + team; }
    void TakePickup(CGameObject*, bool local) override
    {
        note(std::string("pickup ") + (local ? "local" : "other"));
    }
    void Respawn(CGameObject*, int spawnPoint, bool local) override
    {
        note("respawn " + std::to_string(spawnPoint) + (local ? " local" : " avatar"));
    }
    void AvatarSwapWeapon(CGameObject*, int weaponId) override { note("swap " + std::to_string(weaponId)); }
    void AvatarChangeWeapon(CGameObject*) override { note("change"); }
    void AvatarReload(CGameObject*) override { note("reload"); }
    void AvatarStartJump(CGameObject*, float x, float y) override
    {
        // std::to_string writes floats with six decimals, so 1.5 is noted as 1.500000.
        note("jump " + std::to_string(x) + " " + std::to_string(y));
    }
    int GetCurrentWeaponId(CGameObject*) override { return 9053; }
    void AvatarLaunchBullet(CGameObject*, const vector3df& start, const vector3df& end, bool explosive,
                            int collisionType, int shotTime) override
    {
        // Of the two points, just the X of the start and the Z of the end are noted; an error in
        // the other coordinates would not show in this line.
        note("bullet " + std::to_string(start.X) + " " + std::to_string(end.Z) + " " +
             std::to_string(explosive) + " " + std::to_string(collisionType) + " " +
             std::to_string(shotTime));
    }
    float GetLocalAimPitch() override { return localPitch; }
    void ShowHurtDirection(CGameObject* attacker) override
    {
        note("hurt");
        hurtBy = attacker;
    }
    CGameObject* hurtBy = nullptr;
    void StartKillCamera(CGameObject*, bool suicide) override
    {
        note(std::string("killcam ") + (suicide ? "self" : "killer"));
    }
    bool IsArmorActive(int player) override { return armour.count(player) != 0; }
    // The count check comes first because operator[] would insert a missing player with 0, after
    // which IsArmorActive would report armour.
    float GetArmorAmount(int player) override { return armour.count(player) ? armour[player] : 0.0f; }
    void ActivateArmor(int player, int kind) override
    {
        // This note does not touch the armour map, and neither does DestroyArmor; a test that
        // needs active armour fills the map itself.
        note("armour " + std::to_string(player) + " " + std::to_string(kind));
    }
    void DestroyArmor(int player) override { note("destroy armour " + std::to_string(player)); }
    /// The armour takes the hit; armour that drops to 0 or below is gone.
    void DecreaseArmor(int player, float amount) override
    {
        note("armour hit " + std::to_string(player) + " " + std::to_string(static_cast<int>(amount)));
        // A player without armour is noted but otherwise skipped. The note cuts the amount to a
        // whole number, while the subtraction uses the full value: a hit of 12.7 is noted as 12
        // and takes 12.7 off.
        if (armour.count(player) && (armour[player] -= amount) <= 0.0f)
            armour.erase(player);
    }
    void AvatarDie(CGameObject*, int animation) override { note("die " + std::to_string(animation)); }
    void PlayHelpSound(CGameObject*, int phrase) override { note("help " + std::to_string(phrase)); }
    bool PlayEffectObject(int id, const vector3df&) override
    {
        note("effect " + std::to_string(id));
        return true;
    }

    void note(const std::string& line) { calls.push_back(line); }

    std::vector<std::unique_ptr<fakes::FakeZone>> zones;
    std::map<int, CGameObject*> pickups;
    std::map<int, float> armour;
    std::vector<std::string> calls;
    CGameObject created{1};
    int nextReplicatedId = 70;
    int replicatedCount = 0;
    float localPitch = 0.0f;
};

/// The HUD's match feed, recorded.
class RecordingHud : public CNullHudServices
{
public:
    int GetMenuDepth() override { return 1; }
    // Reports a HUD as present, so that code which asks first goes on to send its notifications.
    bool HasHud() override { return true; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudAddNotification(int player, int kind) override
    {
        calls.push_back("notify " + std::to_string(player) + " " + std::to_string(kind));
    }
    void HudAddXPNotification(int experience, int flags) override
    {
        calls.push_back("xp " + std::to_string(experience) + " " + std::to_string(flags));
    }
    void HudAddKillNotification(int killer, int victim, int weapon, bool headshot) override
    {
        calls.push_back("kill " + std::to_string(killer) + " " + std::to_string(victim) + " " +
                        std::to_string(weapon) + " " + std::to_string(headshot));
    }
    void HudShowConnectivityProblem(bool show) override
    {
        calls.push_back(std::string("warning ") + (show ? "on" : "off"));
    }
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    // Separate from the game's list, so the order between a HUD call and a game call cannot be
    // read from the two.
    std::vector<std::string> calls;
};

/// The messages of one datagram, split by the length table.
inline std::vector<Bytes> messagesOf(const Bytes& datagram)
{
    std::vector<Bytes> out;
    size_t offset = Comms::HEADER_SIZE;
    while (offset < datagram.size())
    {
        // The first byte of a message is its type, and the table's length counts from that byte.
        const int type = datagram[offset];
        // Type 0, a type outside the table or a message running past the end stops the split. The
        // bounds test on the type must come before the table lookup, and the length test before
        // the copy; whatever follows is dropped.
        if (type <= 0 || type >= MP_MESSAGE_COUNT || offset + MP_MESSAGES_LENGTHS[type] > datagram.size())
            break;
        out.emplace_back(datagram.begin() + static_cast<std::ptrdiff_t>(offset),
                         datagram.begin() + static_cast<std::ptrdiff_t>(offset + MP_MESSAGES_LENGTHS[type]));
        offset += MP_MESSAGES_LENGTHS[type];
    }
    return out;
}

/// Every message a raw peer has received, in arrival order, of the given type (0: all).
inline std::vector<Bytes> received(commstest::RawPeer& peer, int type = 0)
{
    std::vector<Bytes> out;
    for (const Bytes& datagram : peer.receiveAll())
        for (const Bytes& message : messagesOf(datagram))
            if (type == 0 || message[0] == type)
                out.push_back(message);
    return out;
}

// Most significant byte first: 0x1234 becomes 12 34. Bits above the lower 16 are lost.
inline void putBE16(Bytes& out, int value)
{
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

inline void putBE32(Bytes& out, int value)
{
    // The shift works on the unsigned value, so negative numbers come out in two's complement: -2
    // becomes FF FF FF FE.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(static_cast<unsigned>(value) >> shift));
}

/// A match manager with `count` participants, each with an object holding a health component of
/// 100, the game and HUD recorded; the participants' objects belong to the fixture.
class MatchFixture : public commstest::CommsFixture
{
protected:
    void SetUp() override
    {
        CommsFixture::SetUp();
        // Kept so that TearDown can restore whatever was installed before.
        m_previousGame = IMpGameServices::Get();
        IMpGameServices::Set(&game);
        m_previousHud = IHudServices::Get();
        IHudServices::Set(&hud);
    }

    void TearDown() override
    {
        for (MpPlayer* player : mp.m_players)
        {
            // The object belongs to `objects`, so the player is parted from it before being
            // deleted.
            player->m_object = nullptr;
            delete player;
        }
        // The pointers just freed must be gone before MP_EndCommunication runs, as it works on the
        // same manager.
        mp.m_players.clear();
        mp.MP_EndCommunication();
        // Restored after the communication has ended, so that calls made while it shuts down still
        // reach the recorders.
        IMpGameServices::Set(m_previousGame);
        IHudServices::Set(m_previousHud);
        CommsFixture::TearDown();
    }

    /// Participants 0..count-1, slot i reserved for player i (slot 0 the local device's).
    void makePlayers(int count, int localIndex)
    {
        // The reset comes first; the details and slots set below would be lost if it came later.
        mp.MP_ResetGameDetails();
        mp.m_localPlayerIndex = localIndex;
        mp.m_maxPlayers = 12;
        mp.m_map = 2;
        mp.m_gameType = 1;
        for (int i = 0; i < count; ++i)
        {
            // Object ids start at 10, so player 0 has object 10 and the two numbers cannot be
            // confused.
            objects.emplace_back(new CGameObject(static_cast<short>(10 + i)));
            // `health` holds plain pointers for the tests to read. Entry i belongs to player i as
            // long as makePlayers runs once per test, because the lists are appended to.
            health.push_back(new Health(objects.back().get(), 100.0f));
            objects.back()->AddComponent(health.back());
            // Component 34 is given to the remote participants but not to the local one.
            if (i != localIndex)
                objects.back()->AddComponent(new fakes::FakeComponent(objects.back().get(), 34));
            MpPlayer* player = new MpPlayer(i, 0);
            player->m_object = objects.back().get();
            mp.m_players.push_back(player);
            MpManager::PlayerDetails& slot = mp.m_playerDetails[i];
            slot.state = 1;
            slot.playerId = static_cast<std::int8_t>(i);
            slot.team = 0;
        }
    }

    /// A local server in game owned by the match manager.
    void startServer()
    {
        useNetwork();
        Comms* comms = new Comms(&mp);
        comms->SetLocalDeviceName("Host");
        // A failed ASSERT leaves this helper only and the test goes on, so a test that depends on
        // the server should check for fatal failures.
        ASSERT_EQ(comms->StartServer_WiFi(true), 1);
        comms->SetState(COMMS_STATE_INGAME);
        mp.SetComms(comms);
        // The host is device 0, which ties player slot 0 to this machine.
        mp.m_playerDetails[0].device = 0;
        std::memcpy(mp.m_playerDetails[0].nickname, "Host", 4);
        mp.MP_InitCommandsMessage();
        mp.MP_InitPositionsMessage();
    }

    /// Joins `peer` as a client of the server; returns its device slot.
    int joinPeer(commstest::RawPeer& peer, const std::string& name)
    {
        // Joining takes two datagrams with an update after each: the server has to handle the
        // discovery before the device details arrive.
        peer.sendTo(port, commstest::discovery());
        mp.GetComms()->update();
        peer.sendTo(port, commstest::datagram(false, 0, 0, 0, {commstest::deviceDetails(name)}));
        mp.GetComms()->update();
        // Slot 0 is the server itself, so the search starts at 1 and -1 means that the peer did
        // not get in.
        for (int i = 1; i < Comms::MAX_DEVICES; ++i)
        {
            const DeviceDetails* details = mp.GetComms()->GetDeviceDetails(i);
            // Peers share the loopback address, so the port tells them apart. sin_port is in
            // network byte order and has to be converted before comparing.
            if (details && ntohs(details->address->sin_port) == peer.port() &&
                mp.GetComms()->IsDeviceConnected(i))
                return i;
        }
        return -1;
    }

    /// A client transport joined to the raw host `host` (the server, device 0), in game.
    void startClient(commstest::RawPeer& host, unsigned short& clientPort)
    {
        useNetwork();
        Comms* comms = new Comms(&mp);
        comms->SetLocalDeviceName("client");
        mp.SetComms(comms);
        std::vector<unsigned short> from;
        ASSERT_TRUE(host.bound);
        ASSERT_EQ(comms->StartClient_WiFi(true), 1);
        comms->update();
        // Exactly one datagram, the client's search for a server, is expected; its sender address
        // is how the test learns the client's port.
        ASSERT_EQ(host.receiveAll(&from).size(), 1u);
        // The port goes to the caller's variable alone. deliver reads m_clientPort, so a test that
        // uses both passes that member in.
        clientPort = from[0];
        host.sendTo(clientPort, commstest::datagram(false, 0, 0, 0, {commstest::deviceDetails("raw host")}));
        // The clock stands still unless moved, so time has to pass before the client handles the
        // host's answer.
        s_now += 33;
        comms->update();
        ASSERT_EQ(comms->ConnectToServer_LocalWiFi(0), 1);
        // Runs the client through its connection tries, one clock step for each update, while the
        // raw host sends no further reply.
        for (int i = 0; i < Comms::CONNECT_TRIES; ++i)
        {
            s_now += 1;
            comms->update();
        }
        comms->SetState(COMMS_STATE_INGAME);
        // Reads away what the joining sent, so that a test finds just the datagrams that follow.
        host.receiveAll();
        mp.MP_InitCommandsMessage();
    }

    /// Sends messages to the match manager's socket in one unreliable datagram and handles them.
    void deliver(commstest::RawPeer& from, const std::vector<Bytes>& messages)
    {
        // The target depends on the manager's role: the server's port, or the client's port stored
        // by startClient.
        from.sendTo(mp.IsServer() ? port : m_clientPort,
                    commstest::datagram(false, m_sequence++, 0, 0, messages));
        // update takes the datagram off the socket, and only then can the manager handle the
        // messages in it.
        mp.GetComms()->update();
        mp.MP_HandleIncomingMessages();
    }

    MpManager mp;
    RecordingGame game;
    RecordingHud hud;
    std::vector<std::unique_ptr<CGameObject>> objects;
    std::vector<Health*> health;
    unsigned short m_clientPort = 0;
    uint32_t m_sequence = 1;

private:
    IHudServices* m_previousHud = nullptr;
    IMpGameServices* m_previousGame = nullptr;
};

} // namespace mptest
