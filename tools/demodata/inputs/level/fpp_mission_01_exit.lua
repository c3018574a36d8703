-- The exit trigger at the far end of the yard (object 7007): reaching it fades the level's music
-- out and completes the mission.
function Obj7007_OnEnter()
    StopSound("m_level_01", 1000)
    EndLevel(true)
end
