#pragma once

class CMemoryStream;

/// The special ammunition a player owns: explosive rounds per explosive category 0 to 3 (category
/// 4 means none and holds nothing) and premium rounds per bullet category 0 to 9. A weapon reaches
/// its explosive stock through its bullet category and its premium stock through its weapon id.
/// The progress owns one. Main thread only.
class CBulletsManager
{
public:
    static constexpr int EXPLOSIVE_CATEGORIES = 4;
    /// The explosive category of weapons that take no explosive rounds.
    static constexpr int EXPLOSIVE_NONE = 4;
    static constexpr int BULLET_CATEGORIES = 10;

    /// All stocks 0.
    CBulletsManager();

    // Explosive rounds by a weapon's bullet category (0 to 9).

    bool HasExplosiveBullets(int bulletCategory) const;
    int GetExplosiveBulletCount(int bulletCategory) const;
    /// One explosive round of the category fewer; nothing for a category without explosive rounds.
    void UseExplosiveBullet(int bulletCategory);
    /// The damage factor of an explosive round.
    static float GetExplosiveDamageMultiplier(int bulletCategory);

    // Explosive rounds by explosive category, as the shop sees them.

    /// The stock of explosive category `internal` (0 to 3); 0 for any other.
    int GetExplosiveBulletCountInternal(int internal) const;
    /// Sets that stock; other categories are ignored.
    void SetExplosiveBulletCount(int internal, int count);

    // Premium rounds by weapon id: weapons of one premium category share one stock.

    int GetPremiumAmmoCountForWeapon(int weaponId) const;
    void SetPremiumAmmoCountForWeapon(int weaponId, int count);
    /// Takes `count` rounds from the weapon's stock; a negative count gives rounds back.
    void UsePremiumAmmoForWeapon(int weaponId, int count);

    // Premium rounds by bullet category (0 to 9; other categories hold nothing and are ignored).

    int GetPremiumAmmoCount(int category) const;
    void SetRegularBullets(int category, int count);
    bool HasPremiumAmmo(int category) const;
    void UsePremiumBullet(int category);

    /// The premium category of a weapon id (0 for weapons that are not premium).
    static int WeaponIdToCategory(int weaponId);
    /// The explosive category (0 to 3, or `EXPLOSIVE_NONE`) of a weapon's bullet category.
    static int ExternalToInternalBulletCategory(int bulletCategory);

    /// All stocks 0.
    void Reset();
    /// 16 raw bytes (the four explosive counts), then 40 raw bytes (the ten premium counts),
    /// little-endian.
    bool Save(CMemoryStream& stream) const;
    /// Reads the 56 bytes written by `Save`; false (stocks unchanged) when the stream is short.
    bool Load(CMemoryStream& stream);

    int explosiveCounts[EXPLOSIVE_CATEGORIES] = {};
    int premiumCounts[BULLET_CATEGORIES] = {};
};
