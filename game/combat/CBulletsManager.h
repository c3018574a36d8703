#pragma once

class CMemoryStream;

/// The special ammunition a player owns: explosive bullets per explosive category 0 to 3 and
/// premium bullets per bullet category 0 to 9. The economy owns one. Main thread only.
class CBulletsManager
{
public:
    static constexpr int EXPLOSIVE_CATEGORIES = 4;
    static constexpr int BULLET_CATEGORIES = 10;

    CBulletsManager();

    /// The explosive stock of category `e` (0 to 3); 0 for any other category.
    int GetExplosiveBulletCountInternal(int e) const;
    void SetExplosiveBulletCount(int e, int count);
    /// The premium stock of bullet category `c` (0 to 9); 0 for any other category.
    int GetPremiumAmmoCount(int c) const;
    void SetRegularBullets(int c, int count);

    /// All stocks 0.
    void Reset();
    /// 16 raw bytes (the four explosive counts), then 40 raw bytes (the ten premium counts),
    /// little-endian.
    bool Save(CMemoryStream& stream) const;
    /// Reads the 56 bytes written by `Save`; false (stocks unchanged) when the stream is short.
    bool Load(CMemoryStream& stream);

private:
    int m_explosive[EXPLOSIVE_CATEGORIES];
    int m_premium[BULLET_CATEGORIES];
};
