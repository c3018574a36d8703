#include "game/ui/hud/MPNotifier.h"

#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/GameText.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
/// String id of each match-event kind.
constexpr int kEventStrings[] = {787, 786, 788, 789, 790, 1315, 1314};
constexpr int kEventKinds = static_cast<int>(sizeof kEventStrings / sizeof kEventStrings[0]);
/// String put before the player's name in a match-event line.
constexpr int kPlayerPrefixString = 1157;

const char* Text(int id)
{
    const CStrings* strings = UI_GetCurrentStrings();
    return strings != nullptr ? strings->GetString(id) : "";
}

/// The nickname of the player-details slot `playerId` as a terminated text ("" outside the slots).
void Nickname(int playerId, char (&out)[21])
{
    out[0] = '\0';
    const MpManager* mp = MpManager::Singleton;
    if (mp == nullptr || playerId < 0 || playerId >= MpManager::PLAYER_DETAILS_SLOTS)
        return;
    // A 20-byte nickname has no terminator in its slot.
    std::memcpy(out, mp->m_playerDetails[playerId].nickname, 20);
    out[20] = '\0';
}

/// Copies `text` into the entry, cut at a character boundary to fit 255 bytes.
void SetEntryText(MPNotifier::Notification& entry, const char* text)
{
    GXCharToChar(entry.text, sizeof entry.text, text, false);
}
} // namespace

MPNotifier::MPNotifier()
    : m_pNotifyText(new FlashCharacter("txt_mpnotify", false)),
      m_pExperienceText(new FlashCharacter("txt_xp", false)),
      m_pKillGroup(new FlashCharacter("mp_notify", false)),
      m_pPlayer1Text(new FlashCharacter("txt_player1", false)),
      m_pPlayer2Text(new FlashCharacter("txt_player2", false))
{
}

MPNotifier::~MPNotifier()
{
    m_notifications = {};
    m_xpNotifications = {};
    m_killNotifications = {};
    delete m_pNotifyText;
    delete m_pExperienceText;
    delete m_pKillGroup;
    delete m_pPlayer1Text;
    delete m_pPlayer2Text;
}

void MPNotifier::Init()
{
    m_pPlayer1Text->SetVisible(true);
    m_pPlayer2Text->SetVisible(true);
}

void MPNotifier::AddNotification(int playerId, int kind)
{
    if (playerId < 0)
        return;
    Notification entry{};
    entry.time = ENTRY_MS;
    const char* eventText = kind >= 0 && kind < kEventKinds ? Text(kEventStrings[kind]) : "";
    if (kind == 0 || kind == 5)
        SetEntryText(entry, eventText);
    else
    {
        char name[21];
        Nickname(playerId, name);
        char line[1024];
        std::snprintf(line, sizeof line, "%s %s %s", Text(kPlayerPrefixString), name, eventText);
        SetEntryText(entry, line);
    }
    m_notifications.push(entry);
    ShowNotification(m_notifications.front());
}

void MPNotifier::AddXPNotification(int experience, int flags)
{
    const MpPlayer* local =
        MpManager::Singleton != nullptr ? MpManager::Singleton->GetLocalMpPlayer() : nullptr;
    std::string reason;
    if (flags == 0)
        reason = Text(1294);
    else
    {
        auto part = [&reason](const std::string& text)
        {
            if (!reason.empty())
                reason += " , ";
            reason += text;
        };
        if (flags & 1)
            part(Text(1295));
        else if (flags & 2)
            part(Text(1296));
        if (flags & 4)
        {
            char streak[32];
            std::snprintf(streak, sizeof streak, " x%d", (local != nullptr ? local->m_killStreak : 0) + 1);
            part(std::string(Text(1298)) + streak);
        }
        if (flags & 8)
            part(Text(1297));
    }
    std::string line = reason;
    if (experience != 0)
    {
        const char* format = GetGameLanguage() == ELANG_FR ? "+ %d %s : %s" : "+%d %s: %s";
        const int size = std::snprintf(nullptr, 0, format, experience, Text(761), reason.c_str());
        line.assign(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
        std::snprintf(&line[0], line.size(), format, experience, Text(761), reason.c_str());
        line.resize(line.size() - 1);
    }
    Notification entry{};
    entry.time = ENTRY_MS;
    SetEntryText(entry, line.c_str());
    m_xpNotifications.push(entry);
    if (local != nullptr)
    {
        const int before = local->m_experience - experience;
        if (MpManager::MP_GetPlayerLevel(before) != MpManager::MP_GetPlayerLevel(before + experience))
        {
            Notification levelUp{};
            levelUp.time = ENTRY_MS;
            SetEntryText(levelUp, Text(1290));
            m_xpNotifications.push(levelUp);
        }
    }
    ShowXPNotification(m_xpNotifications.front());
}

void MPNotifier::AddKillNotification(int killerId, int victimId, int weaponId, bool headshot)
{
    m_killNotifications.push(KillNotification{killerId, victimId, weaponId, ENTRY_MS, headshot});
    ShowKillNotification(m_killNotifications.front());
}

void MPNotifier::ShowKillerInfo()
{
    // Without a recorded killer the killer information is skipped.
}

void MPNotifier::ShowNotification(const Notification& entry)
{
    m_pNotifyText->SetVisible(true);
    m_pNotifyText->SetText(entry.text, false);
}

void MPNotifier::ShowXPNotification(const Notification& entry)
{
    m_pExperienceText->SetVisible(true);
    m_pExperienceText->SetText(entry.text, false);
}

void MPNotifier::ShowKillNotification(const KillNotification& entry)
{
    m_pKillGroup->SetVisible(true);
    char name[21];
    Nickname(entry.killerId, name);
    m_pPlayer1Text->SetText(name, false);
    Nickname(entry.victimId, name);
    m_pPlayer2Text->SetText(name, false);
    if (entry.headshot)
        FlashCharacter("mp_headshot", false).SetVisible(true);
}

void MPNotifier::Update()
{
    const int dt = UI_GetFrameStep();
    if (!m_notifications.empty())
    {
        Notification& front = m_notifications.front();
        front.time -= dt;
        if (front.time <= 0)
        {
            m_notifications.pop();
            if (m_notifications.empty())
                m_pNotifyText->SetVisible(false);
            else
                ShowNotification(m_notifications.front());
        }
    }
    if (!m_xpNotifications.empty())
    {
        Notification& front = m_xpNotifications.front();
        front.time -= dt;
        m_pExperienceText->SetAlpha(static_cast<float>(front.time) / 2500.0f);
        if (front.time <= 0)
        {
            m_xpNotifications.pop();
            if (m_xpNotifications.empty())
                m_pExperienceText->SetVisible(false);
            else
                ShowXPNotification(m_xpNotifications.front());
        }
    }
    if (!m_killNotifications.empty())
    {
        KillNotification& front = m_killNotifications.front();
        front.time -= dt;
        if (front.time <= 0)
        {
            FlashCharacter("mp_headshot", false).SetVisible(false);
            m_killNotifications.pop();
            if (m_killNotifications.empty())
                m_pKillGroup->SetVisible(false);
            else
                ShowKillNotification(m_killNotifications.front());
        }
    }
    if (m_iKillerInfoTime != 0)
    {
        m_iKillerInfoTime -= dt;
        m_pExperienceText->SetAlpha(static_cast<float>(m_iKillerInfoTime) / 6000.0f);
        if (m_iKillerInfoTime <= 0)
        {
            m_iKillerInfoTime = 0;
            m_pExperienceText->SetVisible(false);
        }
    }
}
