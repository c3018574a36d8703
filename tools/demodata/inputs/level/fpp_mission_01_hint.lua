-- The hint trigger in front of the door (object 7008): saves a checkpoint at the door, tells the
-- player to open it and points the radar at the exit.
function Obj7008_OnEnter()
    Checkpoint(101)
    ShowMessage("HINT_DOOR", 4000)
    SetObjective("OBJ_REACH_EXIT")
    SetTargetObjective(7006)
end
