-- The exit trigger at the far end of the yard (object 7007): reaching it completes the mission.
function Obj7007_OnEnter()
    EndLevel(true)
end
