#pragma once

namespace flashrt
{

class as_object;
class player;

/// The package object of the global "flash": built-in members "geom" (the geom package) and
/// "Events" (the event constants), in this order.
as_object* flash_init(player* owner);

} // namespace flashrt
