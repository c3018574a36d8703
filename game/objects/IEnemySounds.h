#pragma once

/// What the AI below the game's sound asks of an object's enemy sounds component (id 46): its
/// voice lines. The enemy sounds component implements it beside `IComponent`; a caller reaches it
/// by casting the object's component 46. Whether a line plays is the enemy sounds manager's call.
class IEnemySounds
{
public:
    virtual ~IEnemySounds() = default;

    /// A talk line of the object's voice group at its position.
    virtual void PlayTalkSound() const = 0;
};
