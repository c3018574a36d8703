/*
 * Runs a match from frame to frame: the wait for players, the 3-2-1 countdown, the end conditions,
 * the music, health regeneration and the local player's skill. MP_UpdateAloneStatus starts or
 * cancels the countdown, and MP_Update321GoTimer then steps it and stores the frame length that
 * regeneration uses, so it has to run first. MP_CheckEndGame and MP_UpdateMusic both work from the
 * time limit, the start delay and the match time. The HUD, sound and game services may each be
 * absent, and the calls to them are then skipped.
 */
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/UDPPacket.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"

#include <algorithm>

namespace
{

constexpr int kMusicFadeMs = 800;
constexpr int kIntroMs = 35000;
// The closing track starts when this much match time or less is left, so with a 10 minute limit it
// comes in at 570001 ms after the start delay.
constexpr int kOutroLeadMs = 29999;

void playSound(const char* label)
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play(label, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
}

void showWaitingText(bool show)
{
    if (IHudServices* hud = IHudServices::Get())
        hud->HudShowWaitingText(show);
}

void show321(bool show, const char* text)
{
    if (IHudServices* hud = IHudServices::Get())
        hud->HudShow321(show, text);
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Waiting for players and the countdown

void MpManager::MP_AddStartMatchMessage(int flag)
{
    if (!m_commands || !IsMultiplayerGame())
        return;
    // A message that no longer fits the frame's datagram is left out whole, never cut.
    if (m_commands->getCursor() + 2 > DATAGRAM_BUFFER_SIZE)
    {
        vitrel::os::Printer::log("MP_AddStartMatchMessage: m_playerCommands memory overflow",
                                 vitrel::ELL_WARNING);
        return;
    }
    m_commands->addByte(MP_MESSAGE_START_MATCH);
    m_commands->addByte(static_cast<unsigned char>(flag));
}

void MpManager::PlayStartMatchSound()
{
    const int i = m_localPlayerIndex;
    const bool first = i == 0 || i == 3 || i == 5 || i == 7 || i == 9 || i == 11;
    playSound(first ? "vfx_misc_vazeri_51" : "vfx_misc_eldiablo_117");
}

// Counts the players present and compares with the last result in m_bAlone. Going from fewer than
// two to two or more starts the countdown once; later calls with enough players leave a running
// countdown alone. While there are fewer than two, each call puts the countdown back to 0 and
// queues the waiting message again.
void MpManager::MP_UpdateAloneStatus()
{
    int present = 0;
    if (IsTeamGame())
    {
        int team1 = 0;
        int team2 = 0;
        MP_GetNumberOfPlayersPerTeam(team1, team2);
        present = team1 + team2;
    }
    else
    {
        for (const PlayerDetails& slot : m_playerDetails)
        {
            // A device of -1 marks a free slot; MP_RemoveGamePlayer sets it when a player leaves.
            if (slot.device == -1)
                continue;
            const MpPlayer* player = GetMpPlayerByIndex(slot.playerId);
            if (player != nullptr && player->m_object != nullptr && player->m_object->IsEnabled())
                ++present;
        }
    }
    IMpGameServices* game = IMpGameServices::Get();
    const bool alone = present < 2;
    if (alone)
    {
        if (game)
            game->StartWaitingPostEffect();
        showWaitingText(true);
    }
    else if (game)
    {
        game->StopPostEffect();
    }

    if (!alone && m_bAlone)
    {
        PlayStartMatchSound();
        m_countdown = START_COUNTDOWN_MS;
        m_countdownStage = START_COUNTDOWN_STAGE;
        MP_AddStartMatchMessage(1);
        m_bAlone = false;
    }
    else if (alone)
    {
        m_countdown = 0;
        m_countdownStage = 0;
        MP_AddStartMatchMessage(0);
        m_bAlone = true;
    }
}

// Shows each stage once: a time window acts only if m_countdownStage still holds the stage before
// it, then lowers the stage so that later frames in the same window do nothing. "3" comes up at
// 5500 ms or less, "2" at 4000, "1" at 2500 and the start word at 1000, so a digit stands for
// about 1500 ms.
void MpManager::MP_Update321GoTimer(int stepMs)
{
    // The gameplay state calls this first in every match frame, with the frame's length.
    m_frameMs = stepMs;
    if (m_countdown <= 0)
    {
        if (m_countdown == -1)
        {
            if (IMpGameServices* game = IMpGameServices::Get())
                game->StartWaitingPostEffect();
            showWaitingText(true);
        }
        return;
    }
    if (m_countdown > 5500)
    {
        if (m_countdownStage == 5)
        {
            showWaitingText(false);
            m_countdownStage = 4;
        }
    }
    else if (m_countdown > 4000)
    {
        if (m_countdownStage == 4)
        {
            showWaitingText(false);
            show321(true, "3");
            playSound("sfx_counter_321");
            m_countdownStage = 3;
        }
    }
    else if (m_countdown > 2500)
    {
        if (m_countdownStage == 3)
        {
            show321(true, "2");
            playSound("sfx_counter_321");
            m_countdownStage = 2;
        }
    }
    else if (m_countdown > 1000)
    {
        if (m_countdownStage == 2)
        {
            show321(true, "1");
            playSound("sfx_counter_321");
            m_countdownStage = 1;
        }
    }
    else if (m_countdownStage == 1)
    {
        // The last stage shows no digit: the counter's own default text, the start word, so that
        // the box does not stand empty for its last second.
        show321(true, nullptr);
        playSound("sfx_counter_start");
        m_countdownStage = 0;
    }
    m_countdown -= stepMs;
    // Reaching 0 ends the countdown as going below it does: a countdown at 0 is never stepped
    // again, so a counter left on screen then would stay there for the whole match.
    if (m_countdown <= 0)
    {
        show321(false, "");
        m_countdown = 0;
    }
}

// -------------------------------------------------------------------------------------------------
// End of the match

bool MpManager::MP_CheckEndGame()
{
    // The limit is in minutes and is widened before multiplying so that a large value can't
    // overflow. With a limit of 10 and a start delay of 5000, the match is over once the match
    // time passes 605000. A limit of 0 switches this test off, and so does a start delay not yet
    // set.
    bool over = false;
    if (m_timeLimit > 0 && m_startDelay > 0 &&
        static_cast<long long>(m_timeLimit) * 60000 <
            static_cast<long long>(MP_GetMatchTime()) - m_startDelay)
        over = true;
    if (!over && m_scoreLimit > 0)
    {
        if (IsTeamGame())
            over = m_teamScore[0] >= m_scoreLimit || m_teamScore[1] >= m_scoreLimit;
        else
            for (const MpPlayer* player : m_players)
                if (player != nullptr && player->m_kills >= m_scoreLimit)
                    over = true;
    }
    if (!over && IsTeamGame() && m_startDelay > 0)
    {
        int team1 = 0;
        int team2 = 0;
        MP_GetNumberOfPlayersPerTeam(team1, team2);
        // A team game ends as soon as one side is empty. Clearing the time limit also makes
        // MP_UpdateMusic see the time as run out, so the closing track starts without waiting for
        // the old limit.
        if (team1 == 0 || team2 == 0)
        {
            m_timeLimit = 0;
            over = true;
        }
    }
    if (!over && m_endGameCounter < 0)
        return false;
    // Once the end has come it stays: the counter runs on so that the end-of-match state follows
    // five frames after the end message.
    ++m_endGameCounter;
    if (m_endGameCounter == 0)
    {
        m_bMatchEndedNormally = true;
        MP_ServerAddEndGameMessage();
    }
    return m_endGameCounter > 4;
}

// -------------------------------------------------------------------------------------------------
// Music

const char* MpManager::MP_GetOutroMusic() const
{
    if (m_map < 0 || m_map >= MUSIC_MAPS)
        return nullptr;
    return MP_MUSIC[m_map][MUSIC_ENTRIES - 1];
}

// 1 selects the opening track, entry 0, and 2 the closing track, the last entry; other values
// change nothing. m_currentTrack is kept because stopping or polling a sound needs the same label
// again.
void MpManager::MP_PlayMusic(int which)
{
    if (m_map < 0 || m_map >= MUSIC_MAPS)
        return;
    if (which == 1)
        m_currentTrack = 0;
    else if (which == 2)
        m_currentTrack = MUSIC_ENTRIES - 1;
    else
        return;
    playSound(MP_MUSIC[m_map][m_currentTrack]);
}

void MpManager::MP_StopMusic()
{
    if (m_map >= 0 && m_map < MUSIC_MAPS && m_currentTrack >= 0 && m_currentTrack < MUSIC_ENTRIES)
        if (ISoundServices* sound = ISoundServices::Get())
            sound->Stop(MP_MUSIC[m_map][m_currentTrack], kMusicFadeMs);
    // Set even when no sound was stopped, since this state is what keeps MP_UpdateMusic from
    // starting another track.
    m_musicState = MUSIC_STOPPED;
}

// Chooses the track for this frame. The closing track is checked before the opening one, so a
// match that is already near its end goes straight to the closing track and skips the opening.
void MpManager::MP_UpdateMusic(int stepMs)
{
    if (m_musicState == MUSIC_STOPPED || m_map < 0 || m_map >= MUSIC_MAPS)
        return;
    ISoundServices* sound = ISoundServices::Get();
    if (m_musicState != MUSIC_OUTRO && m_startDelay > 0)
    {
        // A time limit of 0 counts as run out.
        const long long left = static_cast<long long>(m_timeLimit) * 60000 + m_startDelay - MP_GetMatchTime();
        if (left <= kOutroLeadMs)
        {
            if (sound != nullptr && m_currentTrack >= 0 && m_currentTrack < MUSIC_ENTRIES)
                sound->Stop(MP_MUSIC[m_map][m_currentTrack], kMusicFadeMs);
            MP_PlayMusic(2);
            m_musicState = MUSIC_OUTRO;
        }
    }
    if (m_musicState == MUSIC_NOT_STARTED)
    {
        MP_PlayMusic(1);
        m_musicState = MUSIC_PLAYING;
        m_musicTimer = kIntroMs;
    }
    if (m_musicTimer > 0)
    {
        m_musicTimer -= stepMs;
        return;
    }
    // The timer running out isn't enough for a change: the current track is also left to finish,
    // so two tracks don't overlap.
    if (sound != nullptr && m_currentTrack >= 0 && m_currentTrack < MUSIC_ENTRIES &&
        sound->IsPlaying(MP_MUSIC[m_map][m_currentTrack]))
        return;
    m_musicTimer = random(30000, 45000);
    // The draw starts at 1, so the opening track at entry 0 doesn't come up again.
    m_currentTrack = random(1, 8);
    playSound(MP_MUSIC[m_map][m_currentTrack]);
}

// -------------------------------------------------------------------------------------------------
// Health, visibility, skills

void MpManager::MP_UpdateHealthRegeneration()
{
    const int now = MP_GetTime();
    for (const PlayerDetails& slot : m_playerDetails)
    {
        if (slot.device == -1)
            continue;
        MpPlayer* player = GetMpPlayerByIndex(slot.playerId);
        if (player == nullptr || player->m_object == nullptr || player->m_dead || player->m_object->IsDead())
            continue;
        if (now - player->m_lastDamageTime <= REGENERATION_DELAY_MS)
            continue;
        CGameObject* object = player->m_object;
        // Health per second is 1.5 times the player's factor: with a factor of 2 and a 40 ms frame
        // the gain is 2 * 1.5 * 40 * 0.001 = 0.12. The min on the next line keeps it from going
        // over the maximum.
        const float gain = player->GetHealthRegenFactor() * 1.5f * static_cast<float>(m_frameMs) * 0.001f;
        object->SetHealth(std::min(object->GetMaxHealth(), object->GetHealth() + gain));
    }
}

void MpManager::MP_UpdatePlayerVisibility()
{
    const MpPlayer* local = GetLocalMpPlayer();
    // A local player who has no object yet counts as alive unless marked dead; with no local
    // player at all the result is false.
    const bool alive =
        local != nullptr && !local->m_dead && (local->m_object == nullptr || !local->m_object->IsDead());
    if (IHudServices* hud = IHudServices::Get())
        hud->HudUpdateMpTargetVisibility(alive);
}

// Applies the skill chosen in the profile. Skills 16 to 18 are armours, numbered 0 to 2 by
// subtracting 16, so skill 17 is armour 1. An owned armour is activated and announced on each
// call, whereas another skill is announced only when it differs from the stored one, after any
// active armour has been switched off.
void MpManager::MP_UpdatePlayerActiveSkill()
{
    MpPlayer* local = GetLocalMpPlayer();
    if (local == nullptr)
        return;
    IMpGameServices* game = IMpGameServices::Get();
    if (game == nullptr)
        return;
    const int skill = game->GetProfileActiveSkill();
    if (skill >= 16 && skill <= 18)
    {
        local->m_activeSkill = skill;
        const int kind = skill - 16;
        if (game->LocalOwnsArmor(kind))
        {
            // For the local player this is the local armour, on the server its own manager too.
            game->ActivateArmor(local->m_index, kind);
            MP_AddActivateArmorMessage(local->m_index, kind);
        }
        return;
    }
    if (game->IsArmorActive(local->m_index))
        game->SwitchOffLocalArmor();
    if (skill != local->m_activeSkill)
    {
        local->m_activeSkill = skill;
        MP_AddActivatePerkMessage(local->m_index, skill);
    }
}
