#pragma once

/// One row of a level table: the level file, the string pack with the level's texts, and the ids
/// of the title, situation and objective texts in that pack.
struct SLevelInfo
{
    const char* fileName;
    const char* stringPack;
    int titleId;
    int situationId;
    int objectiveId;
};

/// Rows of the single-player campaign (in play order) and of the multiplayer maps.
constexpr int kLevelInfoSPCount = 12;
constexpr int kLevelInfoMPCount = 4;

/// The campaign row at `index` (the single-player level index), null outside the table.
const SLevelInfo* GetLevelInfoSP(int index);
/// The multiplayer map row at `index`, null outside the table.
const SLevelInfo* GetLevelInfoMP(int index);
/// The multiplayer map row as the in-game menus name the map, null outside the table.
const SLevelInfo* GetIGMLevelInfoMP(int index);
