#pragma once

namespace flashrt
{

class as_object;
class player;

/// The package object flash.geom with the geometry constructors as built-in members: "Point",
/// "Matrix", "Transform" and "ColorTransform", in this order.
as_object* geom_init(player* owner);

} // namespace flashrt
