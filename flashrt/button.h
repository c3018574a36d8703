#pragma once

#include "flashrt/array.h"
#include "flashrt/character.h"
#include "flashrt/character_def.h"
#include "flashrt/cxform.h"
#include "flashrt/effect.h"
#include "flashrt/matrix.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

class action_buffer;
class movie_definition_sub;
class sound_sample;
class stream;

/// One character of a button, shown in some of its states and perhaps part of its hit area.
struct button_record
{
    bool m_has_blend_mode = false;
    bool m_has_filter_list = false;
    bool m_hit_test = false;
    bool m_down = false;
    bool m_over = false;
    bool m_up = false;
    int m_character_id = 0;
    /// Resolved on first instantiation and shared by later instances.
    character_def* m_character_def = nullptr;
    int m_button_layer = 0;
    matrix m_button_matrix;
    cxform m_button_cxform;
    effect m_effect;
    int m_blend_mode = 0;

    /// False at the end-of-records byte.
    bool read(stream* in, int tag_type, movie_definition_sub* m);
};

/// Actions that run on the button state transitions of its condition word.
struct button_action
{
    enum condition
    {
        IDLE_TO_OVER_UP = 1 << 0,
        OVER_UP_TO_IDLE = 1 << 1,
        OVER_UP_TO_OVER_DOWN = 1 << 2,
        OVER_DOWN_TO_OVER_UP = 1 << 3,
        OVER_DOWN_TO_OUT_DOWN = 1 << 4,
        OUT_DOWN_TO_OVER_DOWN = 1 << 5,
        OUT_DOWN_TO_IDLE = 1 << 6,
        IDLE_TO_OVER_DOWN = 1 << 7,
        OVER_DOWN_TO_IDLE = 1 << 8
    };

    button_action() = default;
    button_action(const button_action&) = delete;
    button_action& operator=(const button_action&) = delete;
    /// Destroys the buffers.
    ~button_action();

    /// The key-press code (bits 9 to 15).
    int get_key_code() const { return (m_conditions >> 9) & 0x7F; }

    int m_conditions = 0;
    array<action_buffer*> m_actions;
};

/// A button from DefineButton (7) or DefineButton2 (34), completed by DefineButtonSound (17).
class button_character_definition : public character_def
{
public:
    struct sound_info
    {
        bool m_no_multiple = false;
        bool m_stop_playback = false;
        bool m_has_envelope = false;
        bool m_has_loops = false;
        bool m_has_out_point = false;
        bool m_has_in_point = false;
        std::uint32_t m_in_point = 0;
        std::uint32_t m_out_point = 0;
        std::uint16_t m_loop_count = 0;
        struct sound_envelope
        {
            std::uint32_t m_mark44;
            std::uint16_t m_level0;
            std::uint16_t m_level1;
        };
        array<sound_envelope> m_envelopes;

        void read(stream* in);
    };

    struct button_sound_info
    {
        std::uint16_t m_sound_id = 0;
        sound_sample* m_sam = nullptr;
        sound_info m_sound_style;
    };

    /// Slots: 0 roll out, 1 roll over, 2 press, 3 release.
    struct button_sound_def
    {
        button_sound_info m_button_sounds[4];
    };

    explicit button_character_definition(player* owner);
    ~button_character_definition() override;

    bool is(int class_id) const override
    {
        return class_id == AS_BUTTON_DEFINITION || class_id == AS_CHARACTER_DEF;
    }
    void read(stream* in, int tag_type, movie_definition_sub* m);
    character* create_character_instance(character* parent, int id) override;

    bool m_menu = false;
    array<button_record> m_button_records;
    array<button_action*> m_button_actions;
    button_sound_def* m_sound = nullptr;
};

/// A placed button: one character per record, shown by state (0 up, 1 down, 2 over).
class button_character_instance : public character
{
public:
    enum state
    {
        UP = 0,
        DOWN = 1,
        OVER = 2
    };

    button_character_instance(button_character_definition* def, player* owner, character* parent, int id);
    ~button_character_instance() override;

    bool on_event(const event_id& id) override;
    void advance(float dt) override;
    character* get_topmost_mouse_entity(float x, float y) override;
    bool hit_test(float x, float y) override { return get_topmost_mouse_entity(x, y) != nullptr; }
    void execute_frame_tags(int frame, bool state_only) override;
    void display() override;
    /// The button's update, then the same for every record character.
    void update_world_matrix() override;
    void update_world_cxform() override;
    void get_bound(rect* bound) override;
    character_def* get_character_def() override { return m_def.get_ptr(); }
    bool has_keypress_event() override;
    bool can_handle_mouse_event() override { return true; }

    int get_state() const { return m_mouse_state; }
    character* get_record_character(int i) const
    {
        return i >= 0 && i < m_record_character.size() ? m_record_character[i].get_ptr() : nullptr;
    }
    /// Whether record `i` is shown in the current state.
    bool is_active(int i) const;

private:
    smart_ptr<button_character_definition> m_def;
    array<smart_ptr<character>> m_record_character;
    int m_mouse_state;
};

/// DefineButton (7) and DefineButton2 (34).
void button_character_loader(stream* in, int tag_type, movie_definition_sub* m);
/// DefineButtonSound (17).
void button_sound_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
