#pragma once

/// The surface material of a collision triangle, stored as one byte per triangle in collision
/// records and returned by the level's ray queries; footsteps, impacts and bullets choose their
/// effects by it. The byte 255 (−1 as a signed byte) found in records counts as `ECT_NotSet`.
enum ECollisionTypes : int
{
    ECT_NotSet = 0,
    ECT_Rock = 1,
    ECT_Asphalt = 2,
    ECT_Cushion = 3,
    ECT_Glass = 4,
    ECT_Ceramics = 5,
    ECT_Wood = 6,
    ECT_Tree = 7,
    ECT_Metal = 8,
    ECT_Brick = 9,
    ECT_Water = 10,
    ECT_Plastic = 11,
    ECT_Grass = 12,
    ECT_Concrete_int = 13,
    ECT_Wood_planks = 14,
    ECT_Gravel = 15,
    ECT_Sand = 16,
    ECT_Extinguisher = 17,
    ECT_Count = 18,
    ECT_NoMaterial = 19
};

/// The name of each value, by value; scripts see them as the table "CollisionTypes".
inline constexpr const char* const kCollisionTypeNames[] = {
    "NotSet",      "Rock",   "Asphalt", "Cushion",      "Glass",   "Ceramics",  "Wood",
    "Tree",        "Metal",  "Brick",   "Water",        "Plastic", "Grass",     "Concrete_int",
    "Wood_planks", "Gravel", "Sand",    "Extinguisher", "Count",   "NoMaterial"};

static_assert(sizeof(kCollisionTypeNames) / sizeof(kCollisionTypeNames[0]) == ECT_NoMaterial + 1,
              "one name per collision type");
