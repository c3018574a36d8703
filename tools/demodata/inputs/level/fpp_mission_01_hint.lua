-- The hint trigger in front of the door (object 7008): tells the player to open the door, sets the
-- objective of clearing the yard, points the radar at the exit and saves a checkpoint at the door.
-- Once both soldiers of the yard (objects 6001 and 6002) are dead, the objective becomes reaching
-- the exit, and the radar points at the exit again: a player who went to the exit before the yard
-- was cleared attained it there, which took the marker away. The cleared yard is the story's
-- first step, which earns its achievement (once: the second level's yard finds it earned).
function WatchYard()
    while IsDead(6001) == false or IsDead(6002) == false do
        Wait(500)
    end
    UnlockAchievement(0)
    SetObjective("OBJ_REACH_EXIT")
    SetTargetObjective(7006)
end

-- The hint is about the door: once the door is open it has been followed and goes.
function HideHintOnceOpen()
    while DoorIsOpened(2001) == false do
        Wait(100)
    end
    HideMessages()
end

-- The checkpoint is taken last, so that it keeps the objective and the marker just set: a retry
-- from it shows them again.
function Obj7008_OnEnter()
    ShowMessage("HINT_DOOR", 4000)
    StartInNewThread(HideHintOnceOpen)
    SetObjective("OBJ_CLEAR_YARD")
    SetTargetObjective(7006)
    StartInNewThread(WatchYard)
    Checkpoint(101)
end
