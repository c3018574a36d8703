#pragma once

#include "flashrt/character.h"
#include "flashrt/character_def.h"

namespace flashrt
{

/// The display character of a definition that has no character class of its own.
class generic_character : public character
{
public:
    generic_character(character_def* def, player* owner, character* parent, int id);
    ~generic_character() override;

    bool is(int class_id) const override
    {
        return class_id == AS_GENERIC_CHARACTER || character::is(class_id);
    }
    /// Brings the world transforms up to date, draws the definition, then runs the display callback.
    void display() override;
    /// This character when the definition contains the point (parent space, twips).
    character* get_topmost_mouse_entity(float x, float y) override;
    bool hit_test(float x, float y) override { return get_topmost_mouse_entity(x, y) != nullptr; }
    character_def* get_character_def() override { return m_def.get_ptr(); }
    /// The definition drawn; null while the character waits in the player's pool.
    void set_definition(character_def* def) { m_def = def; }

private:
    smart_ptr<character_def> m_def;
};

} // namespace flashrt
