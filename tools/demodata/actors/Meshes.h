#pragma once

// Resource images (".vdae") of the demo set's characters and weapons, built in code: boxes
// coloured per vertex, drawn with the engine's unlit vertex-colour effect.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace demodata
{

/// An RGBA colour, each channel 0 to 1.
using Colour = std::array<float, 4>;

/// The colours of a character's body parts.
struct CharacterLook
{
    Colour skin{0.85f, 0.65f, 0.5f, 1.0f};
    Colour torso{0.3f, 0.35f, 0.2f, 1.0f};
    Colour arms{0.3f, 0.35f, 0.2f, 1.0f};
    Colour legs{0.2f, 0.2f, 0.2f, 1.0f};
    /// Only the arms (a first-person body): no head, torso or legs are drawn.
    bool armsOnly = false;
};

/// A character: a biped skeleton of "Bip01…-node" bones (Z up, facing +Y, 180 units tall, the
/// hands' prop bones "Bip01_Prop1-node" and "Bip01_Prop2-node"), a mesh of boxes skinned to it,
/// and the body clips `clipNames`, each over the motion its name suggests (idle, walk, run, shoot,
/// reload, pump, weapon change, hurt, death). The reload clips carry the event "RELOAD_END" near
/// their end and the weapon change "WEAPON_SWAP" at its middle.
std::vector<std::uint8_t> BuildCharacter(const CharacterLook& look,
                                         const std::vector<std::string>& clipNames);

/// A weapon seen in the hand: a body box of `length` units along +Y with a grip, and the nodes
/// "muzzle-node" (the barrel's end) and "shell-node" (the ejection port).
std::vector<std::uint8_t> BuildWeapon(float length, const Colour& colour);

/// The material sets characters switch to: "hurt" (tinted red) and "dead" (darkened), both on
/// the unlit vertex-colour effect, in a file of materials only.
std::vector<std::uint8_t> BuildMaterialSets();

/// The game camera's scene: a node "camera-node" holding the camera "camera", which looks along
/// the node's +Y with +Z up (the way an object faces).
std::vector<std::uint8_t> BuildCamera();

/// An ammunition box lying on the floor: a crate with a lid band, centred on the origin.
std::vector<std::uint8_t> BuildAmmoBox();

} // namespace demodata
