#pragma once

namespace vitrel
{
namespace collada
{

/// An animation event reported to the game.
struct STriggeredEvent
{
    /// Milliseconds from the key's time to the time of the dispatch (positive: the key is past).
    int TimeOffset;
    /// The event's name, inside the database's data; valid while the database stays loaded.
    const char* Name;
};

/// Receives every reported event with the user data installed beside it.
using EventsCallback = void (*)(const STriggeredEvent&, void*);

/// The default callback: logs that nobody handles the event, then its name (level 1).
void FxEchoNotHandledEvents(const STriggeredEvent& event, void* userData);

} // namespace collada
} // namespace vitrel
