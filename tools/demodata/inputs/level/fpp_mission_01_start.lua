-- The level's start (spawn point 100) and the checkpoint by the door (spawn point 101): the
-- level's music plays from whichever the player spawns at.
function Obj100_OnEnter()
    PlaySound("m_level_01")
end

function Obj101_OnEnter()
    PlaySound("m_level_01")
end
