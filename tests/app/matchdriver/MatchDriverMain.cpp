// A game process for local-match tests: the whole application on the demo data set, with its
// window, its SDL event pump and its main loop, started as a player starts it. It reaches the
// multiplayer screens from the main menu by touches alone, hosts or joins a Wi-Fi match on
// loopback and runs frames only when its controller asks, so that two such processes advance in a
// known order on their injected clocks.
//
//   mp_match_driver --role host|join --port N
//
// The driver writes the demo data set into a run folder of its own, plays the intro to its end,
// taps the title screen, then the first-start hub's multiplayer button, the multiplayer menu's
// local button (with a nickname typed the first time) and the local menu's create (host: and the
// create screen's create, through loading into the match) or join button; then it answers
// "ready <status>". Later frames join the first game the search lists (join), tap through the
// loading screen and the loadout screen each spawn opens.
//
// Commands on standard input, one a line; each is answered by one line on standard output:
//   run N        runs N frames, then answers with the status line (below)
//   walk DX DY   holds the move stick pushed by (DX, DY) pixels from its centre from the next frame
//                until "stop" (answer: the status line)
//   stop         lets go of the move stick (answer: the status line)
//   leave        quits the match through the pause button's in-game menu, done by the next frames
//   shoot on|off from the next frame on, turns the view to the other player's avatar by dragging over
//                the look area and fires a round with the HUD's fire button, again and again while
//                both live (answer: the status line); off lets go
//   aim on|off   as "shoot", but only the first round is fired (it raises the gun, as a player's first
//                shot does); then the view follows the other player's avatar
//   goto X Y     from the next frame on, turns the view toward the point (X, Y) and walks there with
//                the move stick, a few steps at a time, until within 80 units (answer: the status
//                line; its goal field says "walking", then "reached")
//   ok           taps the dialog's OK button, the in-game one or the menus' (answer: the status line)
//   hold         the joining side lists games but joins none until "join" (answer: the status line)
//   join         the joining side picks the first listed game and joins it (answer: the status line)
//   exit         ends the game as a closed window ends it and the process with status 0
// The status line: "status phase=<menu|loading|match> top=<screen|-> local=<index>
// self=<x>,<y>,<z> peer=<index>:<x>,<y>,<z> devices=<n>": self is where the own player is; peer
// is "-" while no other player's avatar is in play, else its index and where its avatar stands;
// devices counts the connected devices the transport knows (-1 without a transport); games counts
// the games the join screen lists; row1 the host name in the join table's first row and selected the
// table row highlighted as chosen ("-" for none); row1rgb the colour drawn at a blank point of the
// table's first row on the join screen ("-" elsewhere); hp is the own player's health; ammo its weapon's
// loaded and carried rounds; score lists each participant as index:kills/deaths; killer is the HUD's killer
// line ("txt_xp") with its spaces as '_' while it is on screen, else "-"; count is the countdown's text while
// it is on screen ("-" when not); feed tells whether the kill feed's killer name ("txt_player1") is on screen
// (shown, hidden, or "-" without the field); message is the menus' dialog text ("txt_message") with its
// spaces as '_' while that dialog is on top, else "-"; drops lists the objects the match has created for all
// players (negative ids) that can be picked up and are in play, as id@x,y separated by ';' ("-" for none);
// waiting tells whether the HUD's waiting banner text
// ("txt_waiting") is on screen (shown, hidden, or "-" without the field); label the same for the HUD's
// name label of the targeted player ("txt_mp_playername12"); labelx the screen x of the point 10 above the
// other player's avatar's head ("-" out of view) and labelink the first and last screen columns of the
// label's box in which the label's light text is drawn ("<left>..<right>", "-" while the label is not on
// screen); warning whether the connection warning ("noconnection_anim") is on screen, warnrgb the colour
// just inside its top left corner and warnink how many of its pixels are light (its words) of all it covers,
// as "<light>/<all>" (both "-" while it is not on screen). The line ends with "
// notice=<shown|hidden|-> notify=<text>": the match-event line of the HUD ("txt_mpnotify"), whether it is on
// screen (the field and every clip above it visible; "-" without the field) and its text, which runs to the
// end of the line.

#include "app/Application.h"
#include "engine/core/vector3d.h"
#include "flashrt/edit_text_character.h"
#include "game/actors/RemotePlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "engine/scene/ISceneNode.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/screens/JoinGameMenu.h"
#include "game/objects/CGameObject.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "platform/PlatformEvents.h"
#include "tests/app/DemoPlay.h"
#include "tools/demorun/DemoRun.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace
{

using demorun::DemoRun;
using vector3df = vitrel::core::vector3d<float>;

// Touch points of the demo menus' buttons (the builder movie's layout): the first-start hub's
// multiplayer button, the multiplayer menu's local Wi-Fi button, the local menu's create and join
// buttons, the create and join screens' confirm button and the join screen's first listed game.
const int kMultiplayerFirst[2] = {700, 290};
const int kLocalWiFi[2] = {512, 245};
const int kCreateGame[2] = {762, 165};
const int kJoinGame[2] = {762, 245};
const int kConfirm[2] = {880, 560};
const int kFirstGameRow[2] = {500, 130};
// A point of the join table's first row (y 110 to 150, x 200 to 900) right of its last column's text.
const int kRow1Blank[2] = {890, 114};
const int kLoadoutContinue[2] = {910, 550};
const int kNickField[2] = {570, 465};
const int kBack[2] = {80, 560};
// The in-game confirmation dialog's OK button, and where a finger turns the view.
const int kDialogOk[2] = {512, 460};
// The join screen's Refresh button.
const int kJoinRefresh[2] = {380, 560};
const int kLook[2] = {760, 260};
// The HUD's name label over the targeted player; the window's size.
const char* const kTargetLabel = "txt_mp_playername12";
const int kWindowW = 1024;
const int kWindowH = 600;

/// Text typed on the keyboard, as the window system delivers it.
void TypeText(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
}

class Driver
{
public:
    Driver(DemoRun& game, bool host) : m_game(game), m_host(host) {}

    /// From the title screen to the create screen's match (host) or to the join screen (join).
    bool Begin(std::string& error)
    {
        m_game.Tap(kMultiplayerFirst[0], kMultiplayerFirst[1]);
        if (!m_game.RunUntilScreen("MultiplayerMenu", 30))
            return Fail(error, "the hub's multiplayer button did not open the multiplayer menu");
        m_game.Tap(kLocalWiFi[0], kLocalWiFi[1]);
        // A player without a nickname is asked for one first: the field, the name typed on the
        // keyboard, then back to the local menu.
        if (m_game.RunUntilScreen("MpChangeNick", 30))
        {
            m_game.Tap(kNickField[0], kNickField[1]);
            TypeText(m_host ? "Hosta" : "Guesta");
            m_game.Frames(5);
            m_game.Tap(kBack[0], kBack[1]);
        }
        if (!m_game.RunUntilScreen("LocalGameMenu", 30))
            return Fail(error, "the local button did not open the local game menu");
        if (!m_host)
        {
            m_game.Tap(kJoinGame[0], kJoinGame[1]);
            return m_game.RunUntilScreen("JoinGameMenu", 30) ||
                   Fail(error, "the join button did not open the join screen");
        }
        m_game.Tap(kCreateGame[0], kCreateGame[1]);
        if (!m_game.RunUntilScreen("CreateGameMenu", 30))
            return Fail(error, "the create button did not open the create screen");
        m_game.Tap(kConfirm[0], kConfirm[1]);
        if (!m_game.RunUntilTop(Application::KIND_LOADING, 60))
            return Fail(error, "creating the game did not start loading the map");
        return m_game.TapThroughLoading(600) || Fail(error, "the map did not start after loading");
    }

    void RunFrame()
    {
        if (m_pendingRelease)
        {
            DemoRun::Release(m_pendingX, m_pendingY);
            m_pendingRelease = false;
        }
        if (m_stick > 0)
            PushStick();
        if (m_goal)
            WalkToGoal();
        else if (m_shooting)
            AimAndFire();
        if (m_wait > 0)
            --m_wait;
        else
            Act();
        // On the join screen the frame is read back, for the colour of the table's first row; in
        // the match while the name label or the connection warning is up, for what they draw.
        m_readBack = (JoinScreen() != nullptr && m_game.TopScreen() == "JoinGameMenu") ||
                     (InMatch() && (Label() == "shown" || Warning() == "shown"));
        m_game.Frame(m_readBack);
    }

    void Walk(int dx, int dy)
    {
        m_stickX = dx;
        m_stickY = dy;
        m_stick = 1;
    }

    void Stop()
    {
        if (m_stick == 0)
            return;
        DemoRun::Release(demorun::kMoveStick[0] + m_stickX, demorun::kMoveStick[1] + m_stickY);
        m_stick = 0;
    }

    void Shoot(bool on, bool fire = true)
    {
        m_shooting = on;
        m_firing = fire;
        m_raised = false;
        if (!on)
            LetGoOfTheView();
        m_fireStep = 0;
    }

    void GoTo(float x, float y)
    {
        m_goalX = x;
        m_goalY = y;
        m_goal = true;
        m_reached = false;
        m_walkFrames = 0;
    }

    /// A tap on the in-game dialog's OK, released on the next frame.
    void TapOk() { TapLater(kDialogOk, 15); }

    /// Whether the joining side waits for `Join` before it joins a listed game.
    void Hold(bool hold) { m_joinHeld = hold; }
    /// The joining side picks the first listed game and joins it, once more after a failed join.
    void Join()
    {
        m_joinHeld = false;
        m_joinTapped = false;
    }

    /// A tap on the join screen's Refresh, released on the next frame.
    void TapRefresh() { TapLater(kJoinRefresh, 15); }

    void Leave()
    {
        Stop();
        m_leaving = true;
        m_leaveStep = 0;
    }

    std::string Status() const
    {
        const bool match = InMatch();
        const char* phase = match ? "match" : m_game.TopIs(Application::KIND_LOADING) ? "loading" : "menu";
        std::string top = m_game.TopScreen();
        if (top.empty())
            top = "-";
        MpManager* mp = MpManager::Singleton;
        const int local = mp ? mp->m_localPlayerIndex : -1;
        std::string self = "-";
        std::string peer = "-";
        if (match)
        {
            CLevel* level = CLevel::GetLevel();
            if (CGameObject* player = level->GetPlayer())
                self = Format(player->GetPosition());
            for (int i = 0; i < level->GetNoPlayers(); ++i)
            {
                CGameObject* avatar = level->GetPlayerWithIndex(i);
                if (i == local || !avatar || !avatar->IsEnabled())
                    continue;
                peer = std::to_string(i) + ":" + Format(avatar->GetPosition());
                break;
            }
        }
        return std::string("status phase=") + phase + " top=" + top + " local=" + std::to_string(local) +
               " self=" + self + " peer=" + peer + " devices=" + std::to_string(Devices()) +
               " games=" + std::to_string(JoinScreen() ? JoinScreen()->GetGames().size() : 0) + JoinTable() +
               Match() + Notice();
    }

private:
    static bool Fail(std::string& error, const char* what)
    {
        error = what;
        return false;
    }

    static std::string Format(const vector3df& p)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%.2f,%.2f,%.2f", p.X, p.Y, p.Z);
        return text;
    }

    /// " notice=<shown|hidden|-> notify=<text>" of the HUD's match-event field, read from the movie.
    static std::string Notice()
    {
        flashrt::character* field = FlashManager::GetInstance()->FindEditTextChar("txt_mpnotify");
        if (!field || !field->is(flashrt::AS_EDIT_TEXT))
            return " notice=- notify=";
        bool shown = true;
        for (flashrt::character* ch = field; ch; ch = ch->get_parent())
            shown = shown && ch->get_visible();
        std::string text = static_cast<flashrt::edit_text_character*>(field)->get_text().c_str();
        // One answer is one line.
        for (char& c : text)
            if (c == '\n' || c == '\r')
                c = ' ';
        return std::string(" notice=") + (shown ? "shown" : "hidden") + " notify=" + text;
    }

    /// " hp=<health> ammo=<loaded>/<carried> score=<index:kills/deaths,...> killer=<line|->".
    std::string Match() const
    {
        std::string hp = "-";
        std::string ammo = "-";
        std::string score;
        CLevel* level = InMatch() ? CLevel::GetLevel() : nullptr;
        if (level && level->GetPlayer())
        {
            char text[32];
            std::snprintf(text, sizeof text, "%.0f", level->GetPlayer()->GetHealth());
            hp = text;
        }
        if (CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr)
            ammo =
                std::to_string(weapons->GetLoadedAmmo()) + "/" + std::to_string(weapons->GetNotLoadedAmmo());
        if (MpManager* mp = level ? MpManager::Singleton : nullptr)
            for (const MpPlayer* player : mp->m_players)
                if (player && mp->MP_IsPlayerAssigned(player->m_index))
                    score += (score.empty() ? "" : ",") + std::to_string(player->m_index) + ":" +
                             std::to_string(player->m_kills) + "/" + std::to_string(player->m_deaths);
        std::string killer = "-";
        flashrt::character* field = FlashManager::GetInstance()->FindEditTextChar("txt_xp");
        if (level && field && field->is(flashrt::AS_EDIT_TEXT) && Shown(field))
        {
            killer = static_cast<flashrt::edit_text_character*>(field)->get_text().c_str();
            for (char& c : killer)
                if (c == ' ' || c == '\n' || c == '\r')
                    c = '_';
            if (killer.empty())
                killer = "-";
        }
        return std::string(" goal=") +
               (m_goal      ? "walking"
                : m_reached ? "reached"
                            : "-") +
               " hp=" + hp + " ammo=" + ammo + " score=" + (score.empty() ? "-" : score) +
               " killer=" + killer + " feed=" + Feed() + " message=" + Message() + " count=" + Count() +
               " drops=" + Drops() + " waiting=" + Waiting() + " label=" + Label() + LabelPlace() +
               " warning=" + Warning() + WarningLook();
    }

    /// A pixel the name label or the connection warning draws in: light and about grey.
    static bool Light(const demorun::Rgb& c, int least)
    {
        const int low = std::min(c.r, std::min(c.g, c.b));
        const int high = std::max(c.r, std::max(c.g, c.b));
        return low >= least && high - low <= 40;
    }

    /// The screen bounds of a HUD clip, clipped to the screen; false without the clip.
    static bool ScreenBounds(const char* name, vitrel::core::rect<int>& r)
    {
        if (!FlashManager::GetInstance()->GetBounds(r, name))
            return false;
        r.UpperLeftCorner.X = std::max(0, r.UpperLeftCorner.X);
        r.UpperLeftCorner.Y = std::max(0, r.UpperLeftCorner.Y);
        r.LowerRightCorner.X = std::min(kWindowW - 1, r.LowerRightCorner.X);
        r.LowerRightCorner.Y = std::min(kWindowH - 1, r.LowerRightCorner.Y);
        return true;
    }

    /// " labelx=<x> labelink=<left>..<right>": the screen x of the point the name label belongs
    /// over (10 above the other player's avatar's head), "-" when it is not in view; and the first
    /// and last screen columns of the label's box in which the last frame read back has the label's
    /// light text, "-" while the label is not on screen or draws none.
    std::string LabelPlace() const
    {
        std::string at = "-";
        CLevel* level = InMatch() ? CLevel::GetLevel() : nullptr;
        if (CGameObject* peer = level ? Peer() : nullptr)
        {
            float height = 0.0f;
            if (auto* remote =
                    dynamic_cast<RemotePlayerComponent*>(peer->GetComponent(RemotePlayerComponent::kType)))
                height = remote->GetHeight();
            int x = 0;
            int y = 0;
            if (level->GetScreenCoordinatesFrom3DPosition(
                    peer->GetPosition() + vector3df(0.0f, 0.0f, height + 10.0f), x, y))
                at = std::to_string(x);
        }
        std::string ink = "-";
        vitrel::core::rect<int> box;
        if (m_readBack && Label() == "shown" && ScreenBounds(kTargetLabel, box))
        {
            int left = -1;
            int right = -1;
            for (int x = box.UpperLeftCorner.X; x <= box.LowerRightCorner.X; ++x)
                for (int y = box.UpperLeftCorner.Y; y <= box.LowerRightCorner.Y; ++y)
                    if (Light(m_game.At(x, y), 190))
                    {
                        left = left < 0 ? x : left;
                        right = x;
                        break;
                    }
            if (left >= 0)
                ink = std::to_string(left) + ".." + std::to_string(right);
        }
        return " labelx=" + at + " labelink=" + ink;
    }

    /// Whether the HUD's connection warning ("noconnection_anim") is on screen: "shown", "hidden",
    /// or "-" without the clip.
    static std::string Warning()
    {
        flashrt::character* clip = FlashManager::GetInstance()->FindElement("noconnection_anim");
        if (!clip)
            return "-";
        return Shown(clip) ? "shown" : "hidden";
    }

    /// " warnrgb=<r,g,b> warnink=<light>/<all>": in the last frame read back while the connection
    /// warning is on screen, the colour 3 pixels inside its top left corner, and how many of its
    /// pixels are light (its words) of how many it covers; "-" for both otherwise.
    std::string WarningLook() const
    {
        vitrel::core::rect<int> box;
        if (!m_readBack || Warning() != "shown" || !ScreenBounds("noconnection_anim", box))
            return " warnrgb=- warnink=-";
        const demorun::Rgb corner = m_game.At(box.UpperLeftCorner.X + 3, box.UpperLeftCorner.Y + 3);
        int light = 0;
        int all = 0;
        for (int y = box.UpperLeftCorner.Y; y <= box.LowerRightCorner.Y; ++y)
            for (int x = box.UpperLeftCorner.X; x <= box.LowerRightCorner.X; ++x, ++all)
                light += Light(m_game.At(x, y), 150) ? 1 : 0;
        return " warnrgb=" + std::to_string(corner.r) + "," + std::to_string(corner.g) + "," +
               std::to_string(corner.b) + " warnink=" + std::to_string(light) + "/" + std::to_string(all);
    }

    /// Whether the HUD's name label of the targeted player ("txt_mp_playername12") is on screen:
    /// "shown", "hidden", or "-" without the field.
    static std::string Label()
    {
        flashrt::character* field = FlashManager::GetInstance()->FindEditTextChar(kTargetLabel);
        if (!field || !field->is(flashrt::AS_EDIT_TEXT))
            return "-";
        return Shown(field) ? "shown" : "hidden";
    }

    /// Whether the HUD's waiting banner text ("txt_waiting") is on screen: "shown", "hidden", or "-"
    /// without the field.
    static std::string Waiting()
    {
        flashrt::character* field = FlashManager::GetInstance()->FindEditTextChar("txt_waiting");
        if (!field || !field->is(flashrt::AS_EDIT_TEXT))
            return "-";
        return Shown(field) ? "shown" : "hidden";
    }

    /// Whether the kill feed's killer name ("txt_player1") is on screen: "shown", "hidden", or "-"
    /// without the field.
    static std::string Feed()
    {
        flashrt::character* field = FlashManager::GetInstance()->FindEditTextChar("txt_player1");
        if (!field || !field->is(flashrt::AS_EDIT_TEXT))
            return "-";
        return Shown(field) ? "shown" : "hidden";
    }

    /// The countdown's text ("txt_startcount") with its spaces as '_' while it is on screen ("" when
    /// it shows none), else "-".
    static std::string Count()
    {
        flashrt::character* field = FlashManager::GetInstance()->FindEditTextChar("txt_startcount");
        if (!field || !field->is(flashrt::AS_EDIT_TEXT) || !Shown(field))
            return "-";
        std::string text = static_cast<flashrt::edit_text_character*>(field)->get_text().c_str();
        for (char& c : text)
            if (c == ' ' || c == '\n' || c == '\r')
                c = '_';
        return text;
    }

    /// The menus' dialog text with its spaces as '_' while that dialog is on top, else "-".
    std::string Message() const
    {
        flashrt::character* field = FlashManager::GetInstance()->FindEditTextChar("txt_message");
        if (m_game.TopScreen() != "MainMenuConfirm" || !field || !field->is(flashrt::AS_EDIT_TEXT))
            return "-";
        std::string text = static_cast<flashrt::edit_text_character*>(field)->get_text().c_str();
        for (char& c : text)
            if (c == ' ' || c == '\n' || c == '\r')
                c = '_';
        return text.empty() ? "-" : text;
    }

    /// The replicated pickable objects in play, as "id@x,y;..." or "-".
    std::string Drops() const
    {
        CLevel* level = InMatch() ? CLevel::GetLevel() : nullptr;
        CZonesManager* zones = level ? level->GetZonesManager() : nullptr;
        std::string drops;
        for (int i = 0; zones && i < 64; ++i)
        {
            CZone* zone = zones->GetZoneFromIndex(i);
            if (!zone)
                continue;
            for (CGameObject* object : zone->GetObjects())
            {
                if (!object || object->GetId() >= 0 || !object->IsEnabled() || !object->GetComponent(54))
                    continue;
                char text[64];
                std::snprintf(text, sizeof text, "%d@%.0f,%.0f", object->GetId(), object->GetPosition().X,
                              object->GetPosition().Y);
                drops += (drops.empty() ? "" : ";") + std::string(text);
            }
        }
        return drops.empty() ? "-" : drops;
    }

    /// The field and every clip above it are visible.
    static bool Shown(flashrt::character* field)
    {
        bool shown = true;
        for (flashrt::character* ch = field; ch; ch = ch->get_parent())
            shown = shown && ch->get_visible();
        return shown;
    }

    /// The other player's avatar while it is in play, else null.
    static CGameObject* Peer()
    {
        MpManager* mp = MpManager::Singleton;
        CLevel* level = CLevel::GetLevel();
        if (!mp || !level)
            return nullptr;
        for (int i = 0; i < level->GetNoPlayers(); ++i)
        {
            CGameObject* avatar = level->GetPlayerWithIndex(i);
            if (i != mp->m_localPlayerIndex && avatar && avatar->IsEnabled())
                return avatar;
        }
        return nullptr;
    }

    void LetGoOfTheView()
    {
        if (m_lookX >= 0)
            DemoRun::Release(m_lookX, kLook[1]);
        m_lookX = -1;
        m_steady = 0;
    }

    /// The finger on the look area moves a little toward the yaw that faces `target` from `from` (as
    /// the demo's aiming does); true once the view has stayed within `tolerance` degrees for three
    /// frames, the finger then lifted.
    bool TurnTowards(const vector3df& from, const vector3df& target, float tolerance)
    {
        const float off = demorun::WrapDegrees(demorun::YawTowards(from, target) - demorun::ViewYaw());
        if (m_lookX < 0)
        {
            m_lookX = kLook[0];
            DemoRun::Press(m_lookX, kLook[1]);
            return false;
        }
        m_steady = std::fabs(off) <= tolerance ? m_steady + 1 : 0;
        if (m_steady >= 3)
        {
            LetGoOfTheView();
            return true;
        }
        int step = std::max(-12, std::min(12, static_cast<int>(std::lround(-off * 0.3f))));
        if (step == 0 && std::fabs(off) > tolerance)
            step = off > 0.0f ? -1 : 1;
        if (m_lookX + step < 560 || m_lookX + step > 1000)
        {
            // The edge of the look area: the finger lifts and comes down again at the start.
            LetGoOfTheView();
            return false;
        }
        m_lookX += step;
        DemoRun::Move(m_lookX, kLook[1]);
        return false;
    }

    /// One frame of walking to the goal: turn toward it, then the stick pushed forward for up to ten
    /// frames (five near the goal), then turn again; done within 80 units.
    void WalkToGoal()
    {
        CLevel* level = CLevel::GetLevel();
        CGameObject* self =
            InMatch() && m_game.TopScreen() != "IGMWeaponSelectMenu" ? level->GetPlayer() : nullptr;
        if (!self || self->GetHealth() <= 0.0f)
        {
            LetGoOfTheView();
            Stop();
            return;
        }
        const vector3df goal(m_goalX, m_goalY, self->GetPosition().Z);
        const float dx = goal.X - self->GetPosition().X;
        const float dy = goal.Y - self->GetPosition().Y;
        if (dx * dx + dy * dy < 80.0f * 80.0f)
        {
            Stop();
            LetGoOfTheView();
            m_goal = false;
            m_reached = true;
            return;
        }
        if (m_stick > 0)
        {
            if (++m_walkFrames >= (dx * dx + dy * dy < 200.0f * 200.0f ? 5 : 10))
            {
                Stop();
                m_walkFrames = 0;
            }
            return;
        }
        if (TurnTowards(self->GetPosition(), goal, 3.0f))
            Walk(0, -40);
    }

    /// One frame of a player shooting at the other: the finger on the look area moves a little
    /// toward the avatar each frame (as the demo's aiming does) until the view has stayed on it for
    /// three frames; then the finger lifts, the fire button is tapped, and six frames pass.
    void AimAndFire()
    {
        CLevel* level = CLevel::GetLevel();
        CGameObject* self =
            InMatch() && m_game.TopScreen() != "IGMWeaponSelectMenu" ? level->GetPlayer() : nullptr;
        CGameObject* peer = self ? Peer() : nullptr;
        if (m_fireStep == 1)
        {
            DemoRun::Release(demorun::kFire[0], demorun::kFire[1]);
            m_fireStep = 2;
            return;
        }
        if (m_fireStep >= 2 && m_fireStep < 8)
        {
            ++m_fireStep;
            return;
        }
        m_fireStep = 0;
        if (!peer || self->GetHealth() <= 0.0f || peer->GetHealth() <= 0.0f)
        {
            LetGoOfTheView();
            return;
        }
        // The crosshair is the middle of the view of the camera over the player's shoulder: a player
        // puts it on the other, so the yaw that counts is the one from the camera.
        CGameObject* camera = level->GetGameCamera();
        vitrel::scene::ISceneNode* view = camera ? camera->GetSceneNode() : nullptr;
        if (TurnTowards(view ? view->getAbsolutePosition() : self->GetPosition(), peer->GetPosition(),
                        1.5f) &&
            (m_firing || !m_raised))
        {
            m_raised = true;
            DemoRun::Press(demorun::kFire[0], demorun::kFire[1]);
            m_fireStep = 1;
        }
    }

    /// " row1=<host> selected=<row>": the host name the join table's first row shows ("-" while
    /// the row is hidden) and the row whose selection highlight is on screen ("-" for none).
    std::string JoinTable() const
    {
        FlashManager* ui = FlashManager::GetInstance();
        std::string row1 = "-";
        flashrt::character* cell = ui->FindEditTextChar("txt_tjoin_r1f1");
        if (JoinScreen() && cell && cell->get_visible() && cell->is(flashrt::AS_EDIT_TEXT))
        {
            const std::string text = static_cast<flashrt::edit_text_character*>(cell)->get_text().c_str();
            if (!text.empty())
                row1 = text;
        }
        std::string selected = "-";
        for (int row = 1; JoinScreen() && row <= 6; ++row)
        {
            flashrt::character* highlight =
                ui->FindElement(("mc_tjoin_selection" + std::to_string(row)).c_str());
            if (highlight && highlight->get_visible())
                selected = std::to_string(row);
        }
        return " row1=" + row1 + " selected=" + selected + " row1rgb=" + Row1Colour();
    }

    /// "r,g,b" of the join table's first row at its right end, where no text is drawn, in the last
    /// frame read back on the join screen; "-" elsewhere.
    std::string Row1Colour() const
    {
        if (!JoinScreen() || m_game.TopScreen() != "JoinGameMenu")
            return "-";
        const demorun::Rgb seen = m_game.At(kRow1Blank[0], kRow1Blank[1]);
        return std::to_string(seen.r) + "," + std::to_string(seen.g) + "," + std::to_string(seen.b);
    }

    static const Menus::JoinGameMenu* JoinScreen()
    {
        const MyMenuFX* fx = FlashManager::GetInstance()->GetMenuFX();
        return fx ? static_cast<const Menus::JoinGameMenu*>(fx->GetState("JoinGameMenu")) : nullptr;
    }

    bool InMatch() const { return m_game.TopIs(Application::KIND_GAMEPLAY) && CLevel::GetLevel(); }

    static int Devices()
    {
        MpManager* mp = MpManager::Singleton;
        Comms* comms = mp ? mp->GetComms() : nullptr;
        if (!comms)
            return -1;
        int connected = 0;
        for (int device = 0; device < Comms::MAX_DEVICES; ++device)
            connected += comms->IsDeviceConnected(device) ? 1 : 0;
        return connected;
    }

    /// The stick's finger: down at the stick's centre, pushed halfway, then the whole way.
    void PushStick()
    {
        const int* centre = demorun::kMoveStick;
        if (m_stick == 1)
            DemoRun::Press(centre[0], centre[1]);
        else if (m_stick == 2)
            DemoRun::Move(centre[0] + m_stickX / 2, centre[1] + m_stickY / 2);
        else if (m_stick == 3)
            DemoRun::Move(centre[0] + m_stickX, centre[1] + m_stickY);
        if (m_stick < 4)
            ++m_stick;
    }

    /// A finger down now and up before the next frame; then `wait` frames pass before the next act.
    void TapLater(const int* point, int wait)
    {
        DemoRun::Press(point[0], point[1]);
        m_pendingX = point[0];
        m_pendingY = point[1];
        m_pendingRelease = true;
        m_wait = wait;
    }

    void Act()
    {
        if (m_leaving)
        {
            ActLeaving();
            return;
        }
        if (InMatch() && m_game.TopScreen() == "IGMWeaponSelectMenu")
        {
            // Each spawn starts on the loadout screen: its continue button goes into play.
            TapLater(kLoadoutContinue, 15);
            return;
        }
        if (m_host)
            return;
        if (m_game.TopIs(Application::KIND_LOADING))
        {
            // The loading screen waits for a tap once the map is ready.
            TapLater(demorun::kLoadingTap, 8);
            return;
        }
        // The joining side picks the first game its search lists, then joins it.
        if (m_joinHeld || m_joinTapped || m_game.TopScreen() != "JoinGameMenu" ||
            m_game.TopIs(Application::KIND_GAMEPLAY))
            return;
        const Menus::JoinGameMenu* join = JoinScreen();
        // The table is filled once the search has run its course.
        if (!join || join->GetPageCount() == 0 || join->GetGames().empty())
            return;
        if (join->GetSelectedGame() < 0)
            TapLater(kFirstGameRow, 12);
        else
        {
            TapLater(kConfirm, 12);
            m_joinTapped = true;
        }
    }

    /// The pause button, the in-game menu's quit, then its yes.
    void ActLeaving()
    {
        if (m_leaveStep == 0 && InMatch())
        {
            TapLater(demorun::kPause, 15);
            m_leaveStep = 1;
        }
        else if (m_leaveStep == 1)
        {
            TapLater(demorun::kQuitToMenu, 15);
            m_leaveStep = 2;
        }
        else if (m_leaveStep == 2)
        {
            TapLater(demorun::kYes, 15);
            m_leaveStep = 3;
            m_leaving = false;
        }
    }

    DemoRun& m_game;
    bool m_host;
    bool m_leaving = false;
    int m_leaveStep = 0;
    bool m_joinTapped = false;
    bool m_joinHeld = false;
    int m_wait = 0;
    bool m_pendingRelease = false;
    int m_pendingX = 0;
    int m_pendingY = 0;
    bool m_goal = false;
    bool m_reached = false;
    float m_goalX = 0.0f;
    float m_goalY = 0.0f;
    int m_walkFrames = 0;
    bool m_shooting = false;
    bool m_firing = true;
    bool m_raised = false;
    /// 0 aiming; 1 the fire button is down; 2..7 the frames after the shot.
    int m_fireStep = 0;
    /// Where the finger on the look area is, -1 when it is up.
    int m_lookX = -1;
    int m_steady = 0;
    /// The last frame was read back.
    bool m_readBack = false;
    int m_stick = 0;
    int m_stickX = 0;
    int m_stickY = 0;
};

int usage(const char* name)
{
    std::fprintf(stderr, "usage: %s --role host|join --port N\n", name);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string role;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--role")
            role = argv[i + 1];
        else if (option == "--port")
            port = std::atoi(argv[i + 1]);
        else
            return usage(argv[0]);
    }
    if ((role != "host" && role != "join") || port <= 0 || port > 65535)
        return usage(argv[0]);

    // Loopback only: the wireless network counts as on and every datagram stays on 127.0.0.1.
    platform::setNetworkAvailableOverride(1);
    Comms::SetLocalNetwork(static_cast<unsigned short>(port), "127.255.255.255");

    DemoRun game;
    std::string error;
    if (!game.StartToFirstHub(error))
    {
        std::printf("failed %s\n", error.c_str());
        return 1;
    }
    Driver driver(game, role == "host");
    if (!driver.Begin(error))
    {
        std::printf("failed %s (top %s)\n", error.c_str(), game.TopScreen().c_str());
        return 1;
    }
    std::printf("ready %s\n", driver.Status().c_str());
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line))
    {
        if (line.compare(0, 4, "run ") == 0)
        {
            const int frames = std::atoi(line.c_str() + 4);
            for (int i = 0; i < frames && i < 10000; ++i)
                driver.RunFrame();
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line.compare(0, 5, "walk ") == 0)
        {
            int dx = 0;
            int dy = 0;
            if (std::sscanf(line.c_str() + 5, "%d %d", &dx, &dy) == 2)
                driver.Walk(dx, dy);
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line == "stop")
        {
            driver.Stop();
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line == "leave")
        {
            driver.Leave();
            std::printf("leaving\n");
        }
        else if (line == "shoot on" || line == "shoot off")
        {
            driver.Shoot(line == "shoot on");
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line == "aim on" || line == "aim off")
        {
            driver.Shoot(line == "aim on", false);
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line.compare(0, 5, "goto ") == 0)
        {
            float x = 0.0f;
            float y = 0.0f;
            if (std::sscanf(line.c_str() + 5, "%f %f", &x, &y) == 2)
                driver.GoTo(x, y);
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line == "ok")
        {
            driver.TapOk();
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line == "hold" || line == "join")
        {
            if (line == "hold")
                driver.Hold(true);
            else
                driver.Join();
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line == "refresh")
        {
            driver.TapRefresh();
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line == "exit")
        {
            break;
        }
        else
        {
            std::printf("unknown %s\n", line.c_str());
        }
        std::fflush(stdout);
    }
    game.Stop();
    return 0;
}
