/*
 * Copies each delivered event into a plain record, appended in delivery order, so tests can check
 * it without holding the event pointer.
 */
#include "tests/game/ui/widgets/ClipFixture.h"

#include "game/objects/EvStickMove.h"

namespace clip_test
{

void StickListener::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    ReceivedEvent received;
    received.id = event->m_id;
    received.size = event->GetSize();
    // The id decides whether the downcast below is valid; for any other id, x and y stay 0.
    if (event->m_id == EvStickMove::ID_MOVE)
    {
        const EvStickMove* move = static_cast<const EvStickMove*>(event);
        received.x = move->m_x;
        received.y = move->m_y;
    }
    events.push_back(received);
}

} // namespace clip_test
