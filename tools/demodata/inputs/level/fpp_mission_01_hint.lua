-- The hint trigger in front of the door (object 7008): saves a checkpoint at the door, tells the
-- player to open it, sets the objective of clearing the yard and points the radar at the exit.
-- Once both soldiers of the yard (objects 6001 and 6002) are dead, the objective becomes reaching
-- the exit.
function WatchYard()
    while IsDead(6001) == false or IsDead(6002) == false do
        Wait(500)
    end
    SetObjective("OBJ_REACH_EXIT")
end

function Obj7008_OnEnter()
    Checkpoint(101)
    ShowMessage("HINT_DOOR", 4000)
    SetObjective("OBJ_CLEAR_YARD")
    SetTargetObjective(7006)
    StartInNewThread(WatchYard)
end
