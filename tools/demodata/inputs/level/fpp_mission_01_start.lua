-- The level's start (spawn point 100) and the checkpoint by the door (spawn point 101): the
-- level's music plays from whichever the player spawns at.
-- At the start the yard's second soldier (object 6002) is given the first waypoint of the loop
-- 5001-5004: calm, he runs to it, then on to each next one in turn, until a fight takes him off it.
function Obj100_OnEnter()
    PlaySound("m_level_01")
    SendEvent(6002, "setWaypoint", 5001)
end

function Obj101_OnEnter()
    PlaySound("m_level_01")
end
