#pragma once

#include <deque>
#include <string>
#include <utility>

/// The HUD's notice of picked-up ammunition: up to three animated lines at a time, each with the
/// item's icon and the rounds picked up, shown for 2000 ms of the scaled play clock; further
/// notices wait in order. Draws only through clips of the HUD movie. Main thread.
class PickableNotifier
{
public:
    /// Number of kinds with an icon (0 to 23); another kind shows its line without an icon.
    static constexpr int ITEM_COUNT = 24;
    static constexpr int SLOT_COUNT = 3;
    /// How long a line stays in its slot, ms of play time.
    static constexpr int SHOW_MS = 2000;
    /// The frame the slot animations park on while idle.
    static constexpr int PARKED_FRAME = 60;

    /// The slot animation clips, text clips and icon base names (icon clip: base + slot 1-3).
    static const char* const pickable_anim[SLOT_COUNT];
    static const char* const pickable_text[SLOT_COUNT];
    static const char* const pickable_item[ITEM_COUNT];

    /// Empty queue, free slots; parks the three animation clips on their idle frame.
    PickableNotifier();
    PickableNotifier(const PickableNotifier&) = delete;
    PickableNotifier& operator=(const PickableNotifier&) = delete;

    /// Queues a notice of `amount` rounds of item `kind`; amount 0 gives a line without text.
    void PickNotify(int kind, int amount);
    /// Once per frame: frees slots whose 2000 ms have passed and starts the oldest waiting notices
    /// in the free ones (slot 1 first).
    void Update();
    /// Shows or hides the three animation clips.
    void Enable(bool enable);

    /// Notices waiting for a slot.
    std::size_t GetPendingCount() const { return m_pending.size(); }
    /// Play-clock time the slot (0-2) started its line; 0 when free.
    int GetSlotStartTime(int slot) const;

private:
    std::deque<std::pair<int, std::string>> m_pending;
    int m_slotStart[SLOT_COUNT] = {};
};
