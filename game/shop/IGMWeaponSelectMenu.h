#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <string>
#include <vector>

class FlashArrowMenu;
class FlashButton;

namespace Menus
{
/// The multiplayer loadout screen, registered as "IGMWeaponSelectMenu" in the in-game movie. Three
/// slots (primary weapon, secondary weapon, skill) each choose from a strip of the loadout tables;
/// an entry that is neither bought nor reached by the multiplayer level is shown dimmed with a lock
/// and its price, and can be bought from here through the confirmation dialog. Continue stores the
/// choice in the multiplayer profile in memory. The first opening of a match (the first run) can
/// only be left by Continue or the device's back key, and leaving it starts the local player's
/// match. The selections are kept between openings. Main thread.
class IGMWeaponSelectMenu : public MenuState
{
public:
    /// The active slot.
    enum EMode
    {
        MODE_NONE = -1,
        MODE_PRIMARY = 0,
        MODE_SECONDARY = 1,
        MODE_SKILL = 2,
        MODE_COUNT = 3
    };

    IGMWeaponSelectMenu();
    /// The widgets (the strip included) are deleted by the base.
    ~IGMWeaponSelectMenu() override;

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    /// Returns true and does nothing else.
    int Notify(const MenuWidget* widget, int code) override;
    /// Nothing: the screen acts on events only.
    void Update() override {}
    using MenuState::Update;

    /// Item -1 is always usable; for the three slots the economy decides (`IsItemUnlocked` at the
    /// level of the match's or the profile's experience); any other mode: false.
    static bool IsItemUnlocked(int mode, int item);

    bool IsFirstRun() const { return m_bFirstRun != 0; }
    bool IsPurchasePending() const { return m_bPurchasePending != 0; }
    int GetMode() const { return m_iMode; }
    /// The selected index of slot `mode` into its loadout table; -1 outside the three slots.
    int GetSelectedIndex(int mode) const;
    FlashArrowMenu* GetStrip() const { return m_pStrip; }

private:
    void SetStaticTexts();
    /// Hides the big and small icon clips of every entry of the three tables.
    void HideAllWeapons();
    /// The strip contents: the small icon clips of each table, in table order.
    void FillWeaponVectors();
    /// Rebuilds the three unlock-status lists and dims the small icons of locked entries.
    void FillItemUnlockStatus(bool keep);
    /// Each slot's lock icon shows while its selected entry is locked (never for "no skill").
    void PrepLockIcons();
    void ActivateMode(int mode);
    /// The strip settled on `index`: it becomes the active slot's selection.
    void ProcesSlide(int index);
    void ShowUnlockButtonIfNeeded();
    void HideAllUnlockButtons();
    void ShowTexts(int mode, bool visible);
    void SetWeaponData();
    /// Opens the confirmation dialog for buying `item`: kind 16 for a skill tier whose previous tier
    /// is missing, kind 4 when affordable, kind 15 otherwise.
    void TryToBuyItem(int item);
    /// The unlock status noted for entry `index` of slot `mode`; false outside the lists.
    bool IsEntryUnlocked(int mode, int index) const;
    bool CanPressBtn() const;
    bool ValidateActiveIndexes() const;
    /// Writes the selection into the multiplayer profile in memory (the file is not saved).
    void ProcessContinueButton();
    /// Starts the local player's match after the first opening.
    void OnFirstRun(bool flag);
    /// Continue (true) or back (false): the first run starts the match, then the screen pops.
    void Leave(bool stored);

    /// The big icon clip of entry `index` of slot `mode`, or null.
    static const char* BigIcon(int mode, int index);
    /// The economy item that unlocks entry `index` of slot `mode`, or -1.
    static int UnlockItem(int mode, int index);
    /// The get-it button of slot `mode`, or null.
    FlashButton* GetItButton(int mode) const;
    void ShowBigIcon(int mode, bool visible);

    unsigned char m_bFirstRun = 1;
    unsigned char m_bPurchasePending = 0;
    int m_iMode = MODE_NONE;
    /// Selected index per slot into the loadout tables.
    int m_iSelected[MODE_COUNT] = {0, 0, 0};
    /// Position of the strip in the widget list, and of the first get-it button.
    int m_iSliderIndex = -1;
    int m_iGetItIndex = -1;
    std::vector<std::string> m_contents[MODE_COUNT];
    std::vector<bool> m_unlocked[MODE_COUNT];
    std::string m_lockIcons[MODE_COUNT];
    FlashCharacter m_moneyText;
    FlashCharacter m_moneyClip;

    /// The strip; also in the widget list, which owns it.
    FlashArrowMenu* m_pStrip = nullptr;
};
} // namespace Menus
