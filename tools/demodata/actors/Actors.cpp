// Writes "actors.qva", "weapons.qva", "entities.qva" and "automat.qva".
#include "tools/demodata/DemoData.h"
#include "tools/demodata/actors/ActorIds.h"
#include "tools/demodata/actors/Automata.h"
#include "tools/demodata/actors/ClipNames.h"
#include "tools/demodata/actors/Meshes.h"
#include "tools/demodata/actors/ObjectTemplates.h"
#include "tools/qvapack/CQvaPacker.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace demodata
{

namespace
{

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// Gathers `files` in one packer and writes them as a single archive below `dataDir`. When the
// write fails, it logs the archive's name with the packer's error and returns false, which leaves
// the caller free to go on with its next archive.
bool Pack(const std::string& dataDir, const char* archive, const Files& files)
{
    CQvaPacker packer;
    for (const auto& [name, bytes] : files)
        packer.addFile(name, std::string(bytes.begin(), bytes.end()));
    std::string error;
    if (!packer.writeFile(dataDir + "/" + archive, error))
    {
        std::fprintf(stderr, "demodata: %s: %s\n", archive, error.c_str());
        return false;
    }
    return true;
}

/// The models of a match's players: whole bodies with the player's clips, each in its own
/// colours.
Files MatchModels()
{
    Files files;
    // One list serves every model, so a clip name found in one model is found in all of them.
    const std::vector<std::string> clips = PlayerClipNames();
    const int count = static_cast<int>(sizeof kMatchModels / sizeof kMatchModels[0]);
    for (int i = 0; i < count; ++i)
    {
        CharacterLook look;
        // Runs from 0 to 7/8 over the eight models and never reaches 1. Model 4 has t = 0.5 and so
        // a torso of 0.55, 0.45, 0.5. Adding a model to the table shifts the colours of the
        // others, since t depends on the count.
        const float t = static_cast<float>(i) / static_cast<float>(count);
        look.torso = {0.25f + 0.6f * t, 0.7f - 0.5f * t, 0.3f + 0.4f * (1.0f - t), 1.0f};
        look.arms = look.torso;
        // The blue part alternates between 0.2 and 0.25, so neighbouring models differ in the legs
        // too.
        look.legs = {0.15f, 0.15f, 0.2f + 0.05f * static_cast<float>(i % 2), 1.0f};
        files.emplace_back(kMatchModels[i], BuildCharacter(look, clips));
    }
    return files;
}

// The match models come first, then the level's characters, the player's arms, the material sets
// and the camera. The soldiers and the civilian share the NPC clips, while the player's arms carry
// the same clip list as the match models.
Files Characters()
{
    CharacterLook soldierA;
    soldierA.torso = {0.33f, 0.4f, 0.2f, 1.0f};
    soldierA.arms = soldierA.torso;
    soldierA.legs = {0.25f, 0.22f, 0.15f, 1.0f};
    CharacterLook soldierB;
    soldierB.torso = {0.2f, 0.25f, 0.35f, 1.0f};
    soldierB.arms = soldierB.torso;
    soldierB.legs = {0.15f, 0.15f, 0.2f, 1.0f};
    CharacterLook civilian;
    civilian.torso = {0.9f, 0.55f, 0.1f, 1.0f};
    // Bare arms: they take the look's own skin colour, the one the hands are drawn in.
    civilian.arms = civilian.skin;
    civilian.legs = {0.3f, 0.35f, 0.6f, 1.0f};
    CharacterLook player;
    // Torso and legs stay unset because `armsOnly` leaves out the parts that would use them.
    player.arms = {0.15f, 0.15f, 0.15f, 1.0f};
    player.armsOnly = true;
    const std::vector<std::string> npcClips = NpcClipNames();
    Files files = MatchModels();
    files.insert(files.end(), {{kSoldierAMesh, BuildCharacter(soldierA, npcClips)},
                               {kSoldierBMesh, BuildCharacter(soldierB, npcClips)},
                               {kCivilianMesh, BuildCharacter(civilian, npcClips)},
                               {kPlayerMesh, BuildCharacter(player, PlayerClipNames())},
                               {kMaterialSets, BuildMaterialSets()},
                               {kCameraMesh, BuildCamera()}});
    return files;
}

// The rifle and its pickup are built from the same arguments, so a change to one must be made to
// the other for them to keep looking alike.
Files Weapons()
{
    return {{kPistolMesh, BuildWeapon(18.0f, {0.2f, 0.2f, 0.22f, 1.0f})},
            {kRifleMesh, BuildWeapon(60.0f, {0.12f, 0.12f, 0.1f, 1.0f})},
            {kSoldierWeaponMesh, BuildWeapon(18.0f, {0.3f, 0.3f, 0.3f, 1.0f})},
            {kAmmoBoxMesh, BuildAmmoBox()},
            {kRiflePickupMesh, BuildWeapon(60.0f, {0.12f, 0.12f, 0.1f, 1.0f})}};
}

} // namespace

// Each archive is built and packed whatever became of the ones before it, and the result is true
// only when all four were written.
bool WriteActors(const std::string& dataDir)
{
    bool ok = Pack(dataDir, "actors.qva", Characters());
    ok = Pack(dataDir, "weapons.qva", Weapons()) && ok;
    ok = Pack(dataDir, "entities.qva", {{"gol.bin", ObjectLibrary()}}) && ok;
    ok = Pack(dataDir, "automat.qva",
              {{std::string(kSoldierAutomat) + ".graphml", SoldierAutomat()},
               {std::string(kCivilianAutomat) + ".graphml", CivilianAutomat()}}) &&
         ok;
    return ok;
}

} // namespace demodata
