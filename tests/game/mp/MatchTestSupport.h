/*
 * Each fake appends one string per interesting call to a shared CallLog, so a test can compare the
 * exact order of HUD, sound and game-service calls with a single vector. A recorder installs
 * itself with Set in its constructor and gives up the place in its destructor, so it has to live
 * as long as the code that calls the service. The log is held by reference and must outlive the
 * recorders. Public fields on the fakes decide the answers handed back to the tested code, and a
 * settable clock replaces real time.
 */
#pragma once

// Recording stand-ins for what the match manager and the player record call above them (HUD, sound,
// the game's services, the level) and a health component for player objects.

#include "tests/support/services/CNullDamageReceiver.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpShellServices.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"
#include "tests/game/objects/ObjectFakes.h"

#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullMpGameServices.h"
#include "tests/support/services/CNullSoundServices.h"

namespace matchtest
{

using vector3df = vitrel::core::vector3d<float>;

/// One log of every recorded call, in order, shared by the stand-ins below.
struct CallLog
{
    std::vector<std::string> calls;
    void Add(const std::string& call) { calls.push_back(call); }
    // Matches the whole string with its arguments, so counting "xp" does not find "xp 5".
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

/// A health component (id 17) holding hit points up to a fixed maximum; dead at zero. Damage
/// received is recorded and taken off the hit points.
class TestHealth : public fakes::FakeComponent, public CNullDamageReceiver, public IHealthListeners
{
public:
    TestHealth(CGameObject* owner, float health, float maximum)
        : FakeComponent(owner, 17), m_health(health), m_maximum(maximum)
    {
    }
    void ReceiveDamage(CDamage& damage) override
    {
        // The raw amount is logged before the clamp: 1000 damage on 100 points records 1000 and
        // leaves the health at 0.
        m_damage.push_back(damage.m_amount);
        m_health -= damage.m_amount;
        if (m_health < 0.0f)
            m_health = 0.0f;
    }
    bool IsDead() const override { return m_health <= 0.0f; }
    // Both getters return the same array, so a listener added for deaths is also in the list for
    // hurts.
    CComponentListenerArray& GetDeathListeners() override { return m_listeners; }
    CComponentListenerArray& GetHurtListeners() override { return m_listeners; }
    float GetHealth() const override { return m_health; }
    // Stores the value as given, without clamping to m_maximum. A cap seen in a test therefore
    // comes from the caller.
    void SetHealth(float health) override { m_health = health; }
    float GetMaxHealth() const override { return m_maximum; }

    float m_health;
    float m_maximum;
    std::vector<float> m_damage;
    CComponentListenerArray m_listeners;
};

/// A player object on the heap (the player record owns and deletes it) with health and an
/// optional remote player component (type 34).
inline CGameObject* NewPlayerObject(float health, float maximum = 100.0f, bool remote = false)
{
    CGameObject* object = new CGameObject(static_cast<short>(1000));
    object->AddComponent(new TestHealth(object, health, maximum));
    if (remote)
        object->AddComponent(new fakes::FakeComponent(object, 34));
    object->Enable(true);
    return object;
}

class RecordingGame : public CNullMpGameServices
{
public:
    // The destructor leaves no game services installed, while the sound and HUD recorders put back
    // the instance they found.
    explicit RecordingGame(CallLog& log) : m_log(log) { Set(this); }
    ~RecordingGame() override { Set(nullptr); }

    void OnXpGained(int experience) override { m_log.Add("xp " + std::to_string(experience)); }
    // A bool goes through std::to_string as an integer, so the entries read "mp kill 0" or "mp
    // kill 1".
    void OnMpKill(bool headshot) override { m_log.Add("mp kill " + std::to_string(headshot)); }
    void OnMpDeath() override { m_log.Add("mp death"); }
    void GiveRewardKill(bool deathCamera, bool multiplayer) override
    {
        m_log.Add("reward " + std::to_string(deathCamera) + " " + std::to_string(multiplayer));
    }
    void AvatarDie(CGameObject*, int animation) override
    {
        m_log.Add("avatar die " + std::to_string(animation));
    }
    void ShowArmorEquipped(int kind) override { m_log.Add("armor equipped " + std::to_string(kind)); }
    void StopShootingSound(CGameObject*) override { m_log.Add("stop shooting"); }
    void StartWaitingPostEffect() override { m_log.Add("post effect on"); }
    void StopPostEffect() override { m_log.Add("post effect off"); }
    int GetProfileActiveSkill() override { return m_profileSkill; }
    // Ownership is a match against one kind; the initial -1 matches no kind from 0 up.
    bool LocalOwnsArmor(int kind) override { return kind == m_ownedArmor; }
    void SwitchOffLocalArmor() override { m_log.Add("armor off"); }
    // The kind is ignored: one flag answers for each armour.
    bool IsArmorActive(int) override { return m_armorActive; }
    void DecreaseArmor(int player, float) override { m_log.Add("decrease armor " + std::to_string(player)); }
    void ActivateArmor(int player, int kind) override
    {
        m_log.Add("activate armor " + std::to_string(player) + " " + std::to_string(kind));
    }

    int m_profileSkill = 0;
    int m_ownedArmor = -1;
    bool m_armorActive = false;

private:
    CallLog& m_log;
};

class RecordingSound : public CNullSoundServices
{
public:
    explicit RecordingSound(CallLog& log) : m_log(log)
    {
        // The previous instance must be read before Set, or the destructor would reinstall this
        // object after its life has ended.
        m_saved = Get();
        Set(this);
    }
    ~RecordingSound() override { Set(m_saved); }

    void SetListenerPos(const vector3df&, const vector3df&, const vector3df&) override {}
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vector3df&, int, bool) override
    {
        m_log.Add(std::string("play ") + label);
        // Only the latest label is remembered, and Stop does not clear it. Position, loop and
        // other arguments stay out of the log.
        m_playing = label;
        return 1;
    }
    void Stop(const char* label, int fadeOutMs) override
    {
        m_log.Add(std::string("stop ") + label + " " + std::to_string(fadeOutMs));
    }
    // Needs both the flag and the latest label. With the flag at its default false, a track counts
    // as finished as soon as it has started.
    bool IsPlaying(const char* label) override { return m_stillPlaying && m_playing == label; }

    std::string m_playing;
    bool m_stillPlaying = false;

private:
    CallLog& m_log;
    ISoundServices* m_saved = nullptr;
};

class RecordingHud : public CNullHudServices
{
public:
    explicit RecordingHud(CallLog& log) : m_log(log)
    {
        m_saved = Get();
        Set(this);
    }
    ~RecordingHud() override { Set(m_saved); }

    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    // The empty overrides here leave no entry, so tests that compare the full log do not see these
    // calls.
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}

    void HudAddNotification(int playerId, int kind) override
    {
        m_log.Add("notify " + std::to_string(playerId) + " " + std::to_string(kind));
    }
    void HudUpdateScoreBoard() override { m_log.Add("score board"); }
    void HudShowWaitingText(bool show) override { m_log.Add(show ? "waiting on" : "waiting off"); }
    // The text is logged in quotes, which keeps a real text "default" apart from the null case:
    // 321 "3" against 321 default.
    void HudShow321(bool show, const char* text) override
    {
        // A null text asks for the counter's default text.
        m_log.Add(!show  ? std::string("321 off")
                  : text ? std::string("321 \"") + text + "\""
                         : std::string("321 default"));
    }
    void HudUpdateMpTargetVisibility(bool show) override { m_log.Add(show ? "targets on" : "targets off"); }

private:
    CallLog& m_log;
    IHudServices* m_saved = nullptr;
};

/// A level whose player object (level object id 0) a test chooses.
class PlayerLevel : public fakes::FakeLevel
{
public:
    CGameObject* FindObject(int id) override { return id == 0 ? m_player : nullptr; }
    CGameObject* m_player = nullptr;
};

/// Drives the shell clock that every match timer reads.
class ShellClock
{
public:
    ShellClock()
    {
        // Each new clock starts at 100000 again. The large value lets tests place events in the
        // past, such as 100000 - 9000, without going below zero.
        s_now = 100000;
        SMpShellServices services;
        services.getTime = []() { return s_now; };
        MP_InstallShellServices(services);
    }
    // Installs a default-constructed set of services, not the one that was there before.
    ~ShellClock() { MP_InstallShellServices(SMpShellServices()); }
    void Set(int now) { s_now = now; }

private:
    // Static so that the lambda can read it without a capture; inline so that the header can be
    // included by several source files.
    inline static int s_now = 0;
};

} // namespace matchtest
