#pragma once

/// The level's droppable items: what enemies drop, chosen for the single-player level being
/// played. This form keeps the level index it was initialised with; the drop tables come with
/// the droppable items of the world objects.
class DroppableItemsManager
{
public:
    /// Starts the level with single-player index `levelIndex` (−1 outside the story's levels).
    void Init(int levelIndex) { m_levelIndex = levelIndex; }
    int GetLevelIndex() const { return m_levelIndex; }

private:
    int m_levelIndex = -1;
};
