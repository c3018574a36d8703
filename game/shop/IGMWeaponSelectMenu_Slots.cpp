// The loadout screen's slots: the strip contents, unlock status and locks, the active slot, the
// texts of the selected entries and the purchase requests.

#include "game/shop/IGMWeaponSelectMenu.h"

#include "game/combat/CArmorManager.h"
#include "game/objects/GameText.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/LoadoutTables.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "game/ui/widgets/FlashButton.h"

#include <cstdio>
#include <cstring>

namespace
{

/// Armour skills have the ids 16 to 18, for the armour types 0 to 2.
constexpr int kFirstArmorSkill = 16;
constexpr int kLastArmorSkill = 18;
/// Alpha of the strip icon of a locked entry.
constexpr float kLockedAlpha = 0.3f;

/// The clips of a slot's texts: name, the four captions and the four data fields (skills: the
/// name and the description only).
struct SSlotTexts
{
    const char* name;
    // Captions and data run in parallel, in the order accuracy, damage, fire rate, capacity.
    // SetWeaponData fills the data clips by position, so reordering one list means reordering the
    // other and the values there.
    const char* captions[4];
    const char* data[4];
};

// Indexed directly by mode, so primary must stay at 0 and secondary at 1. There is no row for the
// skill slot; code has to test the mode before indexing.
const SSlotTexts kSlotTexts[] = {
    {"txt_primaryname_igm",
     {"txt_primary_accuracy_igm", "txt_primary_damage_igm", "txt_primary_firerate_igm",
      "txt_primary_capacity_igm"},
     {"txt_primary_accuracy_data_igm", "txt_primary_damage_data_igm", "txt_primary_firerate_data_igm",
      "txt_primary_capacity_data_igm"}},
    {"txt_secondaryname_igm",
     {"txt_secondary_accuracy_igm", "txt_secondary_damage_igm", "txt_secondary_firerate_igm",
      "txt_secondary_capacity_igm"},
     {"txt_secondary_accuracy_data_igm", "txt_secondary_damage_data_igm", "txt_secondary_firerate_data_igm",
      "txt_secondary_capacity_data_igm"}},
};
constexpr const char* kSkillName = "txt_skillname_igm";
constexpr const char* kSkillInfo = "txt_skill_info_igm";

/// The highlight and connector clips of each slot.
const char* const kSlotHighlights[][2] = {{"primary_slot_select_igm", "connector1_igm"},
                                          {"secondary_slot_select_igm", "connector3_igm"},
                                          {"skill_slot_select_igm", "connector2_igm"}};

FlashManager* Manager()
{
    return FlashManager::GetInstance();
}

// Null until the progress object exists. Callers treat that as nothing unlocked and nothing
// affordable.
CUpgradesManager* Economy()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
}

// Turns a missing string table or an unknown id into an empty string, so callers can pass the
// result on without a null test.
const char* PackText(int id)
{
    const CStrings* strings = UI_GetCurrentStrings();
    const char* text = strings != nullptr ? strings->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

/// Appends `tail` to the text in `out` (`size` bytes), cut on a whole UTF-8 character.
void AppendText(char* out, std::size_t size, const char* tail)
{
    const std::size_t used = std::strlen(out);
    // Stops when only the terminator fits: with 16 bytes and 15 used, 15 + 1 >= 16 leaves no room
    // for the tail. It also keeps the size passed below at 2 or more.
    if (used + 1 >= size)
        return;
    GXCharToChar(out + used, size - used, tail, false);
}

} // namespace

namespace Menus
{

// Each mode has its own table, so an index is meaningful only together with the mode it was
// selected in. A lookup that finds no entry gives null, which ShowBigIcon skips.
const char* IGMWeaponSelectMenu::BigIcon(int mode, int index)
{
    if (mode == MODE_PRIMARY)
        return GetWeaponPrimWeaponInfoIGM(index) ? GetWeaponPrimWeaponInfoIGM(index)->bigIcon : nullptr;
    if (mode == MODE_SECONDARY)
        return GetWeaponSecWeaponInfoIGM(index) ? GetWeaponSecWeaponInfoIGM(index)->bigIcon : nullptr;
    if (mode == MODE_SKILL)
        return GetSkillInfoIGM(index) ? GetSkillInfoIGM(index)->bigIcon : nullptr;
    return nullptr;
}

// The result -1 stands both for an entry that needs no unlocking and for an entry that does not
// exist. IsItemUnlocked accepts -1 as usable, so the index must be in range before the two are
// combined, as the loop in FillItemUnlockStatus ensures.
int IGMWeaponSelectMenu::UnlockItem(int mode, int index)
{
    if (mode == MODE_PRIMARY)
        return GetWeaponPrimWeaponInfoIGM(index) ? GetWeaponPrimWeaponInfoIGM(index)->unlockItem : -1;
    if (mode == MODE_SECONDARY)
        return GetWeaponSecWeaponInfoIGM(index) ? GetWeaponSecWeaponInfoIGM(index)->unlockItem : -1;
    if (mode == MODE_SKILL)
        return GetSkillInfoIGM(index) ? GetSkillInfoIGM(index)->unlockItem : -1;
    return -1;
}

bool IGMWeaponSelectMenu::IsItemUnlocked(int mode, int item)
{
    // Tested before the mode, so -1 is usable even with a mode outside the slots.
    if (item == -1)
        return true;
    if (mode < MODE_PRIMARY || mode > MODE_SKILL)
        return false;
    const CUpgradesManager* economy = Economy();
    // With no economy every real item counts as locked, and the screen then shows locks and prices
    // instead of failing.
    return economy != nullptr && economy->IsItemUnlocked(item, 0);
}

// Reads the status noted by the last FillItemUnlockStatus and does not ask the economy, so a
// change in between shows up only after the next refill. An index outside the list, or a list not
// filled yet, counts as locked.
bool IGMWeaponSelectMenu::IsEntryUnlocked(int mode, int index) const
{
    if (mode < 0 || mode >= MODE_COUNT || index < 0 || index >= static_cast<int>(m_unlocked[mode].size()))
        return false;
    return m_unlocked[mode][static_cast<std::size_t>(index)];
}

// Table order is essential: position i in the contents is entry i of the table, and the strip's
// index is used unchanged as the selection and for table lookups. Sorting or filtering the
// contents would select the wrong weapon.
void IGMWeaponSelectMenu::FillWeaponVectors()
{
    for (std::vector<std::string>& contents : m_contents)
        contents.clear();
    for (const SWeaponSelectData& weapon : PrimWeaponsDataIGM)
        m_contents[MODE_PRIMARY].push_back(weapon.smallIcon);
    for (const SWeaponSelectData& weapon : SecWeaponsDataIGM)
        m_contents[MODE_SECONDARY].push_back(weapon.smallIcon);
    for (const SSkillData& skill : SkillDataIGM)
        m_contents[MODE_SKILL].push_back(skill.smallIcon);
}

// Clears and refills each list in content order, so it can be called again at any time without
// growing. The parameter has no effect.
void IGMWeaponSelectMenu::FillItemUnlockStatus(bool /*keep*/)
{
    FlashManager* manager = Manager();
    for (int mode = 0; mode < MODE_COUNT; ++mode)
    {
        m_unlocked[mode].clear();
        for (std::size_t i = 0; i < m_contents[mode].size(); ++i)
        {
            const bool unlocked = IsItemUnlocked(mode, UnlockItem(mode, static_cast<int>(i)));
            m_unlocked[mode].push_back(unlocked);
            // The alpha is written for unlocked entries as well, so an icon dimmed at an earlier
            // opening returns to full strength once its item is bought.
            manager->SetAlpha(m_contents[mode][i].c_str(), unlocked ? 1.0f : kLockedAlpha);
        }
    }
}

// Clears the stage before a slot is activated. The big icons of the three selections are then
// shown again by ActivateMode, so no icon of an older selection is left over.
void IGMWeaponSelectMenu::HideAllWeapons()
{
    FlashManager* manager = Manager();
    for (const SWeaponSelectData& weapon : PrimWeaponsDataIGM)
    {
        manager->SetVisible(weapon.bigIcon, false, false);
        manager->SetVisible(weapon.smallIcon, false, false);
    }
    for (const SWeaponSelectData& weapon : SecWeaponsDataIGM)
    {
        manager->SetVisible(weapon.bigIcon, false, false);
        manager->SetVisible(weapon.smallIcon, false, false);
    }
    for (const SSkillData& skill : SkillDataIGM)
    {
        manager->SetVisible(skill.bigIcon, false, false);
        manager->SetVisible(skill.smallIcon, false, false);
    }
}

void IGMWeaponSelectMenu::PrepLockIcons()
{
    FlashManager* manager = Manager();
    for (int mode = 0; mode < MODE_COUNT; ++mode)
    {
        // Skill entry 0 means no skill, so there is nothing to lock whatever its status says.
        // Index 0 of the weapon slots is an ordinary entry and gets no such exception.
        const bool noSkill = mode == MODE_SKILL && m_iSelected[mode] == 0;
        // Needs the lists from FillItemUnlockStatus. If primary entry 3 is selected and noted as
        // locked, "lock_1" shows; this covers all three slots, while ShowUnlockButtonIfNeeded
        // later handles the active one only.
        manager->SetVisible(m_lockIcons[mode].c_str(), !noSkill && !IsEntryUnlocked(mode, m_iSelected[mode]),
                            false);
    }
}

void IGMWeaponSelectMenu::SetStaticTexts()
{
    FlashManager* manager = Manager();
    struct SText
    {
        const char* clip;
        int id;
    };
    // Both weapon slots share the caption ids 623 to 626. The captions are made visible here for
    // both, and ActivateMode afterwards leaves only the active slot's showing.
    const SText texts[] = {{"txt_select_weapon_igm", 1035},     {"txt_title_primary_igm", 619},
                           {"txt_title_secondary_igm", 620},    {"txt_title_skill_igm", 622},
                           {"txt_primary_accuracy_igm", 623},   {"txt_primary_damage_igm", 624},
                           {"txt_primary_firerate_igm", 625},   {"txt_primary_capacity_igm", 626},
                           {"txt_secondary_accuracy_igm", 623}, {"txt_secondary_damage_igm", 624},
                           {"txt_secondary_firerate_igm", 625}, {"txt_secondary_capacity_igm", 626}};
    for (const SText& text : texts)
    {
        SetMenuText(text.clip, text.id, false);
        manager->SetVisible(text.clip, true, false);
    }
    const int language = GetGameLanguage();
    const bool chinese = language == ELANG_CN || language == ELANG_SC || language == ELANG_TW;
    char label[kMenuTextSize];
    // Copied once into a local buffer because the same label goes to all three get-it buttons.
    GXCharToChar(label, sizeof label, PackText(912), false);
    for (const char* clip : {"txt_getit_primary", "txt_getit_secondary", "txt_getit_skill"})
    {
        // The label is drawn at nine tenths of its size for the three Chinese language settings
        // and at full size otherwise.
        manager->SetTextScaled(clip, label, false, chinese ? 0.9f : 1.0f);
        manager->SetVisible(clip, true, false);
    }
}

void IGMWeaponSelectMenu::HideAllUnlockButtons()
{
    Manager()->SetVisible("txt_unlock_desc", false, false);
    // Covers all slots and not just the active one, because GotFocus sets every button to normal
    // before a slot is activated.
    for (int mode = 0; mode < MODE_COUNT; ++mode)
        if (FlashButton* button = GetItButton(mode))
            button->SetState(FlashEventableObject::STATE_HIDDEN);
}

// A mode outside the three slots changes nothing. ActivateMode relies on this the first time, when
// the old mode is still MODE_NONE and there are no texts to hide.
void IGMWeaponSelectMenu::ShowTexts(int mode, bool visible)
{
    FlashManager* manager = Manager();
    if (mode == MODE_PRIMARY || mode == MODE_SECONDARY)
    {
        const SSlotTexts& texts = kSlotTexts[mode];
        manager->SetVisible(texts.name, visible, false);
        for (int i = 0; i < 4; ++i)
        {
            manager->SetVisible(texts.captions[i], visible, false);
            manager->SetVisible(texts.data[i], visible, false);
        }
    }
    else if (mode == MODE_SKILL)
    {
        manager->SetVisible(kSkillName, visible, false);
        manager->SetVisible(kSkillInfo, visible, false);
    }
}

// Works on the slot's current selection, so to hide an icon it must be called before m_iSelected
// changes.
void IGMWeaponSelectMenu::ShowBigIcon(int mode, bool visible)
{
    if (const char* icon = BigIcon(mode, GetSelectedIndex(mode)))
        Manager()->SetVisible(icon, visible, false);
}

// Switches the active slot and redraws all that depends on it; a mode outside the slots is
// ignored. GotFocus also calls it for the slot that is already active, and the hide and show of
// the same texts then leaves them visible.
void IGMWeaponSelectMenu::ActivateMode(int mode)
{
    if (mode < 0 || mode >= MODE_COUNT)
        return;
    HideAllUnlockButtons();
    ShowTexts(m_iMode, false);
    ShowTexts(mode, true);
    // Set after the old slot's texts are hidden and before the calls below, since
    // ShowUnlockButtonIfNeeded and SetWeaponData take the slot from m_iMode.
    m_iMode = mode;
    ShowUnlockButtonIfNeeded();

    FlashManager* manager = Manager();
    for (int slot = 0; slot < MODE_COUNT; ++slot)
    {
        manager->SetVisible(kSlotHighlights[slot][0], slot == mode, false);
        manager->SetVisible(kSlotHighlights[slot][1], slot == mode, false);
    }

    // The strip opens on the slot's remembered selection, so changing slots back and forth loses
    // no choice.
    m_pStrip->LoadNewContent(m_contents[mode], m_iSelected[mode], "slider_line_igm");

    // The chosen icons of all three slots stay on screen together; being active affects only the
    // highlight, the texts and the strip.
    for (int slot = 0; slot < MODE_COUNT; ++slot)
        ShowBigIcon(slot, true);
    SetWeaponData();
}

// Reached from arrows, drags and GotFocus. An index outside the active slot's contents is dropped,
// which keeps m_iSelected within its table.
void IGMWeaponSelectMenu::ProcesSlide(int index)
{
    if (m_iMode < 0 || m_iMode >= MODE_COUNT || index < 0 ||
        index >= static_cast<int>(m_contents[m_iMode].size()))
        return;
    HideAllUnlockButtons();
    // Hide, change, show: ShowBigIcon reads the selection, so storing the new index first would
    // leave the old icon on screen under the new one.
    ShowBigIcon(m_iMode, false);
    m_iSelected[m_iMode] = index;
    ShowBigIcon(m_iMode, true);
    ShowUnlockButtonIfNeeded();
    SetWeaponData();
}

// Expects the get-it buttons to be hidden already, as both callers do, because the unlocked branch
// hides just the lock.
void IGMWeaponSelectMenu::ShowUnlockButtonIfNeeded()
{
    if (m_iMode < 0 || m_iMode >= MODE_COUNT)
        return;
    FlashManager* manager = Manager();
    const int index = m_iSelected[m_iMode];
    const bool noSkill = m_iMode == MODE_SKILL && index == 0;
    // The no-skill entry is treated as unlocked, so it offers no lock, price or buy button.
    if (noSkill || IsEntryUnlocked(m_iMode, index))
    {
        manager->SetVisible(m_lockIcons[m_iMode].c_str(), false, false);
    }
    else
    {
        SetMenuText("txt_unlock_desc", 1156, false);
        manager->SetVisible("txt_unlock_desc", true, false);
        if (FlashButton* button = GetItButton(m_iMode))
            button->SetState(FlashEventableObject::STATE_NORMAL);
        manager->SetVisible(m_lockIcons[m_iMode].c_str(), true, false);
        char clip[16];
        // The price clips count from 1 like the locks: the skill slot (2) writes to "txt_price_3",
        // 11 characters that fit the 16 bytes with the terminator.
        std::snprintf(clip, sizeof clip, "txt_price_%d", m_iMode + 1);
        // The price belongs to the economy item, not to the strip index, so the entry is
        // translated through UnlockItem first.
        const std::string price = IntToString(CUpgradesManager::GetItemCost(UnlockItem(m_iMode, index)));
        manager->SetText(clip, price.c_str(), false);
        manager->SetVisible(clip, true, false);
    }
    ShowTexts(m_iMode, true);
}

// Writes the texts of the active slot's selection and leaves visibility to ShowTexts. One buffer
// serves all the fields, which is why each text is handed to the manager before the next is
// converted.
void IGMWeaponSelectMenu::SetWeaponData()
{
    FlashManager* manager = Manager();
    char text[kMenuTextSize];
    if (m_iMode == MODE_PRIMARY || m_iMode == MODE_SECONDARY)
    {
        const SWeaponSelectData* weapon = m_iMode == MODE_PRIMARY
                                              ? GetWeaponPrimWeaponInfoIGM(m_iSelected[m_iMode])
                                              : GetWeaponSecWeaponInfoIGM(m_iSelected[m_iMode]);
        if (weapon == nullptr)
            return;
        const SSlotTexts& clips = kSlotTexts[m_iMode];
        // These are string ids and not amounts: each goes through PackText, so the screen shows a
        // text from the language pack. The order must match the data clips in kSlotTexts.
        const int data[4] = {weapon->accuracy, weapon->damage, weapon->fireRate, weapon->capacity};
        GXCharToChar(text, sizeof text, PackText(weapon->name), false);
        manager->SetText(clips.name, text, false);
        for (int i = 0; i < 4; ++i)
        {
            GXCharToChar(text, sizeof text, PackText(data[i]), false);
            manager->SetText(clips.data[i], text, false);
        }
        return;
    }
    if (m_iMode != MODE_SKILL)
        return;
    const SSkillData* skill = GetSkillInfoIGM(m_iSelected[MODE_SKILL]);
    if (skill == nullptr)
        return;
    GXCharToChar(text, sizeof text, PackText(skill->name), false);
    const CUpgradesManager* economy = Economy();
    // An owned armour skill also shows how many pieces are left. Skill id 17 asks for armour type
    // 17 - 16 = 1, and a count of 3 turns the name into the name followed by " [3]".
    if (skill->skillId >= kFirstArmorSkill && skill->skillId <= kLastArmorSkill &&
        IsEntryUnlocked(MODE_SKILL, m_iSelected[MODE_SKILL]) && economy != nullptr &&
        economy->GetArmorManager() != nullptr)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " [%d]",
                      economy->GetArmorManager()->GetArmorCount(skill->skillId - kFirstArmorSkill));
        // Must follow the conversion of the name, since the suffix is added at the end of what the
        // buffer already holds.
        AppendText(text, sizeof text, suffix);
    }
    manager->SetText(kSkillName, text, false);
    // An id of -1 means the skill has no description, so nothing is looked up or written.
    if (skill->description != -1)
    {
        GXCharToChar(text, sizeof text, PackText(skill->description), false);
        manager->SetText(kSkillInfo, text, false);
    }
}

// Picks the dialog and opens it; the purchase itself is not made here. Not enough money is the
// starting answer, and it also stands when there is no economy.
void IGMWeaponSelectMenu::TryToBuyItem(int item)
{
    // Set before the dialog opens, so that GotFocus returns to the slot the purchase was started
    // from. It stays set until Leave clears it.
    m_bPurchasePending = 1;
    const CUpgradesManager* economy = Economy();
    int kind = ConfrimForActionMenuState::KIND_NOT_ENOUGH_MONEY;
    bool withItem = false;
    // The missing tier is tested before the money, so a skill that needs its previous tier is
    // reported that way even when the player could pay for it.
    if (m_iMode == MODE_SKILL && economy != nullptr && economy->IsItemLockedForPurchase(item))
    {
        kind = ConfrimForActionMenuState::KIND_SKILL_REQUIRED;
        withItem = true;
    }
    else if (economy != nullptr && economy->CanAffordItem(item))
    {
        kind = ConfrimForActionMenuState::KIND_BUY_ITEM;
        withItem = true;
    }
    // The item is passed along for buying and for the missing tier; the not-enough-money dialog
    // gets -1 instead.
    OpenConfirmation(kind, withItem ? item : -1);
}

} // namespace Menus
