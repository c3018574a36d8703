/*
 * Turns multiplayer events into HUD lines and times how long they stay. The Add methods push an
 * entry on its queue and draw the queue's front again, so an entry that arrives while another
 * shows waits its turn. Update takes the frame step off each front entry, pops it when its time
 * runs out, then shows the next or hides the line. ShowKillerInfo bypasses the queues: it writes
 * straight to the experience field and has its own timer. The text fields are objects owned by the
 * notifier, while icon clips are bound by name whenever they are shown or hidden.
 */
#include "game/ui/hud/MPNotifier.h"

#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "engine/os/Printer.h"
#include "game/objects/IShopServices.h"
#include "game/objects/GameText.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "flashrt/utf8.h"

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

// Falls back to an empty text when no string table is loaded, so lines can still be formatted.
const char* Text(int id)
{
    const CStrings* strings = UI_GetCurrentStrings();
    return strings != nullptr ? strings->GetString(id) : "";
}

bool IsPlayerId(int playerId)
{
    return playerId >= 0 && playerId < MpManager::PLAYER_DETAILS_SLOTS;
}

/// The nickname of the player-details slot `playerId` as a terminated text ("" outside the slots).
void Nickname(int playerId, char (&out)[21])
{
    // Terminated first, so both early returns leave a valid empty name.
    out[0] = '\0';
    const MpManager* mp = MpManager::Singleton;
    if (mp == nullptr || !IsPlayerId(playerId))
        return;
    // A 20-byte nickname has no terminator in its slot.
    std::memcpy(out, mp->m_playerDetails[playerId].nickname, 20);
    out[20] = '\0';
}

/// The weapon's kill-feed icon clip; "" when the weapon has none.
std::string WeaponIcon(int weaponId)
{
    IShopServices* shop = IShopServices::Get();
    const char* icon = shop != nullptr ? shop->GetWeaponNotificationIconById(weaponId) : nullptr;
    return icon != nullptr ? icon : "";
}

/// Asian layouts: a name that wraps in its field is shortened to `keep` bytes and "...". The cut
/// is moved back to the start of the character it would split, so no partial UTF-8 sequence is
/// shown.
void CorrectNameSpillOut(const char* path, const char* name)
{
    const int language = GetGameLanguage();
    if (language != ELANG_JP && language != ELANG_KR)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    if (!manager->NeedSpillOutCorrection(path))
        return;
    const std::string text(name);
    // The limit is 9 bytes for Japanese and 8 for Korean. With three-byte characters, 9 falls on a
    // boundary and keeps three of them, while 8 falls inside the third, moves back to 6 and keeps
    // two.
    const int keep =
        flashrt::utf8_char_start(text.c_str(), static_cast<int>(text.size()), language == ELANG_JP ? 9 : 8);
    manager->CorrectTextFieldSpillOut(path, text, "...", keep);
}

/// Moves `clip` along x so that its left edge is at `left` (screen pixels).
void PlaceLeftEdge(FlashCharacter& clip, int left)
{
    vitrel::core::rect<int> bounds;
    int x = 0;
    int y = 0;
    if (!clip.GetBounds(bounds) || !clip.GetPosition(x, y))
        return;
    // A clip's position need not be its left edge, so it is shifted by the difference: at x 110
    // with its edge at 100, a target of 225 moves it to 235. Without bounds or a position the clip
    // stays put.
    clip.SetPosition(x + left - bounds.UpperLeftCorner.X, y);
}

/// Copies `text` into the entry as written, cut at a character boundary to fit 255 bytes.
void SetEntryText(MPNotifier::Notification& entry, const char* text)
{
    std::size_t length = text ? std::strlen(text) : 0;
    if (length > sizeof entry.text - 1)
    {
        length = sizeof entry.text - 1;
        // Never end inside a UTF-8 character: back off over its continuation bytes.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length > 0)
        std::memcpy(entry.text, text, length);
    entry.text[length] = '\0';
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

// The queues hold plain values and need no release of their own; the five text objects were
// allocated by the constructor and are deleted here. Copying is disabled, so no second notifier
// can delete them again.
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
    // A negative id is dropped without a log line, unlike the out-of-range values below.
    if (playerId < 0)
        return;
    // Kinds and ids come from the peers' messages.
    if (kind < 0 || kind >= kEventKinds || !IsPlayerId(playerId))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "MPNotifier: match event %d of player %d ignored",
                                  kind, playerId);
        return;
    }
    Notification entry{};
    entry.time = ENTRY_MS;
    const char* eventText = Text(kEventStrings[kind]);
    // These two kinds show the event text alone; the others put the prefix and the player's
    // nickname before it.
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
    // Draws the front entry, which is the new one only if the queue was empty. Showing does not
    // touch its time, so an entry already on screen keeps its countdown.
    ShowNotification(m_notifications.front());
}

// Builds the reason from the flag bits, puts the amount in front unless it is zero, and queues a
// second entry if the gain raises the level. The level-up line therefore follows the gain it
// belongs to.
void MPNotifier::AddXPNotification(int experience, int flags)
{
    const MpPlayer* local =
        MpManager::Singleton != nullptr ? MpManager::Singleton->GetLocalMpPlayer() : nullptr;
    std::string reason;
    if (flags == 0)
        reason = Text(1294);
    else
    {
        // Every part after the first is preceded by the separator, even when a part is empty.
        int parts = 0;
        auto part = [&reason, &parts](const std::string& text)
        {
            if (parts++ > 0)
                reason += " , ";
            reason += text;
        };
        // Bit 1 wins over bit 2, while bits 4 and 8 add to either. Flags 5 with a recorded streak
        // of 2 give the text of 1295, the separator, and the text of 1298 followed by " x3".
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
        // The first call only measures, so a long reason is not cut at this stage. One extra byte
        // takes the terminator and is removed afterwards; a failed measurement ends as an empty
        // line.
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
        // The gain is subtracted to get the total before it, so m_experience must already include
        // it: a total of 1200 after a gain of 100 is checked as 1100 plus 100.
        if (MpManager::MP_CheckLevelUp(local->m_experience - experience, experience))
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
    if (!IsPlayerId(killerId) || !IsPlayerId(victimId))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "MPNotifier: kill of player %d by player %d ignored",
                                  victimId, killerId);
        return;
    }
    // Only ids are stored. The names and the icon are looked up whenever the entry is drawn, so
    // they reflect the player slots at that moment.
    m_killNotifications.push(KillNotification{killerId, victimId, weaponId, ENTRY_MS, headshot});
    ShowKillNotification(m_killNotifications.front());
}

void MPNotifier::ShowKillerInfo()
{
    const MpPlayer* local =
        MpManager::Singleton != nullptr ? MpManager::Singleton->GetLocalMpPlayer() : nullptr;
    const MpPlayer* killer = local != nullptr ? local->m_lastKiller : nullptr;
    if (killer == nullptr)
        return;
    // A non-zero time is what makes Update run this countdown; a new call starts it again in full.
    m_iKillerInfoTime = KILLER_INFO_MS;
    char name[21];
    Nickname(killer->m_index, name);
    char line[1024];
    std::snprintf(line, sizeof line, "%s %s %s%d%s %s", Text(791), name, Text(792), killer->GetPlayerLevel(),
                  Text(793), Text(794));
    // Not queued: the entry only serves to cut the line to 255 bytes at a character boundary, and
    // its time is not used.
    Notification entry{};
    SetEntryText(entry, line);
    m_pExperienceText->SetVisible(true);
    m_pExperienceText->SetText(entry.text, false);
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

// Lays the line out from left to right as killer, icon, victim. Both names are written and
// shortened before anything is measured, because the icon's place depends on the killer's text
// width and the victim's place on the icon. With no icon or no bounds the remaining fields stay
// where they are.
void MPNotifier::ShowKillNotification(const KillNotification& entry)
{
    m_pKillGroup->SetVisible(true);
    char killer[21];
    Nickname(entry.killerId, killer);
    m_pPlayer1Text->SetText(killer, false);
    char victim[21];
    Nickname(entry.victimId, victim);
    m_pPlayer2Text->SetText(victim, false);
    CorrectNameSpillOut("txt_player1", killer);
    CorrectNameSpillOut("txt_player2", victim);

    // A headshot replaces the weapon's icon, so just one of the two is shown for an entry.
    const std::string iconPath = entry.headshot ? std::string("mp_headshot") : WeaponIcon(entry.weaponId);
    if (iconPath.empty())
        return;
    FlashCharacter icon(iconPath.c_str(), false);
    icon.SetVisible(true);
    vitrel::core::rect<int> player1;
    if (!m_pPlayer1Text->GetBounds(player1))
        return;
    // The text width is scaled by the screen width over 500. On a 1000-pixel screen a width of 60
    // becomes 120, so a name starting at 100 puts the icon's left edge at 225, with the gap of 5.
    const int nameWidth = static_cast<int>(m_pPlayer1Text->GetTextWidth() * (UI_GetScreenWidth() / 500.0));
    PlaceLeftEdge(icon, player1.UpperLeftCorner.X + nameWidth + 5);
    vitrel::core::rect<int> iconBounds;
    if (icon.GetBounds(iconBounds))
        PlaceLeftEdge(*m_pPlayer2Text, iconBounds.UpperLeftCorner.X + iconBounds.getWidth() + 5);
}

void MPNotifier::Update()
{
    const int dt = UI_GetFrameStep();
    if (!m_notifications.empty())
    {
        Notification& front = m_notifications.front();
        // Only the front entry ages; those behind it keep their full 2500 ms until they reach the
        // front. Time overrun by a long frame is not taken from the next entry.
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
        // Fades the line evenly over its life: with 1500 ms left the alpha is 0.6.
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
            // The icon name has to be read before the pop, which destroys the entry that front
            // refers to. Both possible icons are hidden, whichever was shown, so none remains
            // beside the next entry, whose own icon is shown again below.
            const std::string weaponIcon = WeaponIcon(front.weaponId);
            if (!weaponIcon.empty())
                FlashCharacter(weaponIcon.c_str(), false).SetVisible(false);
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
        // Runs after the experience queue's step on the same text field, so while both are active
        // this alpha is the one that remains.
        m_pExperienceText->SetAlpha(static_cast<float>(m_iKillerInfoTime) / 6000.0f);
        if (m_iKillerInfoTime <= 0)
        {
            m_iKillerInfoTime = 0;
            m_pExperienceText->SetVisible(false);
        }
    }
}
