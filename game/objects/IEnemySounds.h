#pragma once

/// What the AI and the health below the game's sound ask of an object's enemy sounds component
/// (id 46): its voice lines. The enemy sounds component implements it beside `IComponent`; a caller
/// reaches it by casting the object's component 46. Whether a line plays is the enemy sounds
/// manager's call.
class IEnemySounds
{
public:
    virtual ~IEnemySounds() = default;

    /// A talk line of the object's voice group at its position.
    virtual void PlayTalkSound() const = 0;
    /// A hurt cry of the object's voice group at its position.
    virtual void PlayHurtSound() const = 0;
    /// A death cry of the object's voice group at its position; the object's talk line is cut.
    virtual void PlayDieSound() const = 0;
};
