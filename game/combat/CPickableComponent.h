#pragma once

#include "game/objects/IComponent.h"

class CComponentPickableItem;
class CGameObject;
class PickupManager;

namespace vitrel::scene
{
class ISceneNode;
}

/// A weapon or ammunition pickup lying in the level (component 54). When the player walks into
/// its radius it gives its ammunition at once, and its weapon at once when the player has no
/// weapon of that type; otherwise it offers the weapon through a floating billboard icon that the
/// player taps (the level's pickup manager lists the open offers). Game thread only.
class CPickableComponent : public IComponent
{
public:
    static constexpr int kType = 54;
    /// "PickableType" values.
    static constexpr int kWeaponPickup = 0;
    static constexpr int kAmmoPickup = 1;
    /// Ms after `Init` before the billboard may show.
    static constexpr int kIconDelay = 2000;
    /// Height of the billboard above the object: along the object's Y for a pooled pickup (it
    /// lies on its side), along Z for a placed one.
    static constexpr float kIconHeight = 110.0f;

    explicit CPickableComponent(CGameObject* owner);
    /// Frees an own record; takes the billboard out of the scene.
    ~CPickableComponent() override;
    CPickableComponent(const CPickableComponent&) = delete;
    CPickableComponent& operator=(const CPickableComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream: an own record read from it; without: the template's record. Builds the
    /// billboard scene, a child of the object's node, when the record names one.
    void Load(CMemoryStream* stream) override;
    /// Loads the record's script under "pickable" and looks up "Obj<id>_OnEnter"; hides the
    /// billboard, restarts its delay, shows and enables the object and refills `ammoLeft`.
    void Init() override;
    void ReInit() override { Init(); }
    void ResetComponent() override { Init(); }
    /// The frame: billboard visibility and delay, a pooled pickup laid on the ground, and the
    /// player's entry into (or exit from) the radius.
    void Update(int elapsedMs) override;
    /// Block: int `ammoLeft`, bool `inRange`, bool billboard visible, int `iconDelay`.
    void SaveSave(CMemoryStream* stream) override;
    /// Reads the block back; a cut block changes nothing (logged).
    void SaveLoad(CMemoryStream* stream) override;

    /// The player object is within `pickupRadius` (3D distance); false without a player.
    bool IsInPlayerRadius() const;
    /// Hides the billboard, or places it above the object and shows it; nothing without one.
    void ShowBillboardIcon(bool show);
    /// Shows the billboard only once its delay has run out, for a weapon the player does not own,
    /// with the interface shown and no cinematic watched.
    void UpdateBillboardVisibility();
    /// True when the view ray through screen pixel (x, y) passes through the visible billboard's
    /// bounding box.
    bool Point2DIsInsideBillboardProjection(int x, int y) const;
    /// Takes the weapon (the old weapon of its type dropped as a pickup), its ammunition, runs the
    /// script handler and removes the pickup; false for an ammunition pickup.
    bool ForcePickupAsWeapon();
    /// Takes the pickup out of play: billboard and object hidden, object disabled and given back
    /// to its pool.
    void Remove();
    void PlayPickUpAmmoSound() const;
    /// The pickup sound, then the player's voice line about the weapon.
    void PlayPickUpWeaponSound() const;

    const CComponentPickableItem* GetSettings() const { return settings; }
    bool IsInRange() const { return inRange; }
    int GetOnEnterFunction() const { return onEnterFunction; }
    vitrel::scene::ISceneNode* GetIconNode() const { return iconNode; }
    bool IsIconVisible() const;
    int GetIconDelay() const { return iconDelay; }
    int GetAmmoLeft() const { return ammoLeft; }
    /// A dropped weapon gives no ammunition: the arsenal sets 0 on the pickup it drops.
    void SetAmmoLeft(int ammo) { ammoLeft = ammo; }

private:
    /// Gives the record's ammunition and shows the HUD notice.
    void GiveAmmo() const;
    /// Runs the script handler, when there is one.
    void RunOnEnter() const;
    /// True when the player's arsenal holds `weaponId`.
    bool PlayerOwnsWeapon() const;

    const CComponentPickableItem* settings = nullptr;
    bool ownsSettings = false;
    bool inRange = false;
    int onEnterFunction = -1;
    vitrel::scene::ISceneNode* iconNode = nullptr;
    int iconDelay = kIconDelay;
    int ammoLeft = 0;
};
