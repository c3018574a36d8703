/*
 * Feeds queued ammunition notices into three fixed display slots. PickNotify only stores a notice;
 * Update releases expired slots and moves the oldest notices into them, restarting the slot's
 * animation, setting its text and choosing its icon. m_slotStart serves as both start time and
 * busy mark, with 0 meaning free.
 */
#include "game/ui/hud/PickableNotifier.h"

#include "game/combat/CBulletTime.h"
#include "game/objects/GameText.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <cstdio>

const char* const PickableNotifier::pickable_anim[SLOT_COUNT] = {"ammo_anim1", "ammo_anim2", "ammo_anim3"};
const char* const PickableNotifier::pickable_text[SLOT_COUNT] = {"pickedammo_txt1", "pickedammo_txt2",
                                                                 "pickedammo_txt3"};
// The index is the kind given to PickNotify, so reordering the names changes which icon a kind
// shows.
const char* const PickableNotifier::pickable_item[ITEM_COUNT] = {"berreta_ammo",       "usp_ammo",
                                                                 "deagle_ammo",        "taurus_ammo",
                                                                 "mac10_ammo",         "mp5k_ammo",
                                                                 "mp5sd_ammo",         "steyr_ammo",
                                                                 "remington_ammo",     "benelli_ammo",
                                                                 "m4a1_ammo",          "ak47_ammo",
                                                                 "armsel_ammo",        "beretta_akimbo_ammo",
                                                                 "g36_ammo",           "aksu47_ammo",
                                                                 "deagle_akimbo_ammo", "mp5k_akimbo_ammo",
                                                                 "mp7_ammo",           "usp_akimbo_ammo",
                                                                 "rpg_ammo",           "sniper_ammo",
                                                                 "steyr_akimbo_ammo",  "taurus_akimbo_ammo"};

PickableNotifier::PickableNotifier()
{
    FlashManager* flash = FlashManager::GetInstance();
    for (const char* anim : pickable_anim)
        flash->GotoFrame(anim, PARKED_FRAME, false);
}

void PickableNotifier::PickNotify(int kind, int amount)
{
    // Room for the longest 32-bit value: -2147483648 takes 11 characters plus the terminator.
    char text[16] = "";
    if (amount != 0)
        itoa(amount, text);
    m_pending.emplace_back(kind, text);
}

int PickableNotifier::GetSlotStartTime(int slot) const
{
    // An out-of-range slot reads as 0, just like a free one.
    return slot >= 0 && slot < SLOT_COUNT ? m_slotStart[slot] : 0;
}

void PickableNotifier::Update()
{
    const int now = CBulletTime::Singleton != nullptr ? CBulletTime::Singleton->GetPlayTime() : 0;
    FlashManager* flash = FlashManager::GetInstance();
    for (int s = 0; s < SLOT_COUNT; ++s)
    {
        // A line started at 5000 still holds its slot at 6999 and gives it up at 7000, when the
        // same pass can refill it.
        if (m_slotStart[s] != 0 && now - m_slotStart[s] < SHOW_MS)
            continue;
        m_slotStart[s] = 0;
        if (m_pending.empty())
            continue;
        // This refers into the queue, so pop_front has to come after the last use of it.
        const std::pair<int, std::string>& front = m_pending.front();
        m_slotStart[s] = now;
        flash->GotoFrame(pickable_anim[s], "start", true);
        FlashCharacter(pickable_text[s], true).SetText(front.second.c_str(), false);
        // Goes through the whole table so that the icon of the slot's previous notice is hidden
        // too. Kind 4 in the first slot shows mac10_ammo1 and hides the other 23.
        for (int i = 0; i < ITEM_COUNT; ++i)
        {
            char icon[64];
            std::snprintf(icon, sizeof icon, "%s%d", pickable_item[i], s + 1);
            flash->SetVisible(icon, i == front.first, false);
        }
        m_pending.pop_front();
    }
}

// Only visibility changes: the queue and slot times stay, and Update goes on using up notices
// while the clips are hidden.
void PickableNotifier::Enable(bool enable)
{
    FlashManager* flash = FlashManager::GetInstance();
    for (const char* anim : pickable_anim)
        flash->SetVisible(anim, enable, false);
}
