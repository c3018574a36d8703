#pragma once

#include "flashrt/execute_tag.h"

namespace flashrt
{

class movie_definition_sub;
class stream;

/// RemoveObject and RemoveObject2: takes the character at a depth off the display list.
class remove_object_2 : public execute_tag
{
public:
    /// Tag 5 carries the character id before the depth; tag 28 only the depth.
    void read(stream* in, int tag_type);
    void execute(character* m) override;
    void execute_state(character* m) override { execute(m); }
    /// Runs again the tag that placed the removed character.
    void execute_state_reverse(character* m, int frame) override;
    bool is_remove_tag() const override { return true; }

    int m_depth = -1;
    int m_id = -1;
};

void remove_object_2_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
