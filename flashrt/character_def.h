#pragma once

#include "flashrt/flashrt_object.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{

class as_function;
class character;
class player;
class rect;
class rt_file;
class stream;
struct cache_options;

/// The shared, immutable definition of a dictionary entry, from which display characters are made.
/// Holds its player and its registered script class weakly.
class character_def : public as_object_interface
{
public:
    explicit character_def(player* owner);
    ~character_def() override;

    bool is(int class_id) const override { return class_id == AS_CHARACTER_DEF; }
    /// Draws an instance; nothing by default.
    virtual void display(character* /*instance*/) {}
    /// Whether the local point (twips) is inside the definition.
    virtual bool point_test_local(float /*x*/, float /*y*/) { return false; }
    /// Leaves `bound` unchanged by default.
    virtual void get_bound(rect* /*bound*/) {}
    /// A new instance: by default a `generic_character` that needs no per-frame advance.
    virtual character* create_character_instance(character* parent, int id);
    virtual void output_cached_data(rt_file* /*out*/, const cache_options& /*options*/) {}
    virtual void input_cached_data(rt_file* /*in*/) {}
    /// Reads a CSMTextSettings tag for the text; ignored by default.
    virtual void csm_textsetting(stream* /*in*/, int /*tag_type*/) {}
    /// The script class constructor of an instance; none by default.
    virtual as_function* instanciate_class(character* /*instance*/) const { return nullptr; }

    /// The player that loaded the definition, or null once it is gone.
    player* get_player() const;
    int get_id() const { return m_id; }
    void set_id(int id) { m_id = id; }
    /// The function `value` holds becomes the registered class; any other value clears it.
    void set_registered_class_constructor(const as_value& value);
    /// Runs the registered constructor (or the one `instanciate_class` gives) on a new character.
    void instanciate_registered_class(character* ch);

protected:
    int m_id;
    weak_ptr<as_function> m_registered_class_constructor;
    mutable weak_ptr<player> m_player;
};

} // namespace flashrt
