-- The level's start (spawn point 100) and the checkpoint by the door (spawn point 101): the
-- level's music plays from whichever the player spawns at, and a watch on the player starts.
-- At the start the yard's second soldier (object 6002) is given the first waypoint of the loop
-- 5001-5004: calm, he runs to it, then on to each next one in turn, until a fight takes him off it.

-- Once the player is killed the text-hint panel says so as a warning while he falls, before the
-- mission fails. (-1 means the player has no health yet.)
function WatchPlayer()
    local health = GetPlayerHealth()
    while health > 0 or health == -1 do
        Wait(100)
        health = GetPlayerHealth()
    end
    ShowMessageEx("FAIL_KILLED", 5000, true, false)
end

function Obj100_OnEnter()
    PlaySound("m_level_01")
    SendEvent(6002, "setWaypoint", 5001)
    StartInNewThread(WatchPlayer)
end

-- A player put back at the checkpoint has the objective the checkpoint kept, and the yard's watch
-- (the hint trigger's WatchYard), which a checkpoint does not keep, starts again.
function Obj101_OnEnter()
    PlaySound("m_level_01")
    StartInNewThread(WatchPlayer)
    StartInNewThread(WatchYard)
end
