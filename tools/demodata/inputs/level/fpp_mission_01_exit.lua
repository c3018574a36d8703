-- The exit trigger at the far end of the yard (object 7007). It ends the mission only once the
-- yard is cleared: both soldiers (objects 6001 and 6002) dead. Reached before that, it does
-- nothing, and it stays armed, so that the player who comes back, or who stands in it while the
-- last soldier falls, completes the mission then. A soldier no longer in the level counts as dead.
function YardCleared()
    return IsDead(6001) ~= false and IsDead(6002) ~= false
end

function ReachExit()
    if exitReached or not YardCleared() then
        return
    end
    exitReached = true
    StopSound("m_level_01", 1000)
    EndLevel(true)
end

function Obj7007_OnEnter()
    ReachExit()
end

function Obj7007_WhileIn()
    ReachExit()
end
