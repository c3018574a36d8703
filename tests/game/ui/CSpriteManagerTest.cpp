/*
 * Checks that a CSpriteManager makes itself the singleton when built, clears it when destroyed,
 * and finds nothing for a named, a null or an empty sprite.
 */
#include "game/ui/flash/CSprite.h"
#include "game/ui/flash/CSpriteManager.h"

#include <gtest/gtest.h>

namespace
{

TEST(CSpriteManager, AnswersNullForEveryNameAndBecomesTheSingleton)
{
    // Put back at the end, since destroying the local manager leaves the pointer null.
    CSpriteManager* previous = CSpriteManager::Singleton;
    {
        CSpriteManager sprites;
        EXPECT_EQ(CSpriteManager::Singleton, &sprites);
        EXPECT_EQ(sprites.GetSprite("interface.bsprite"), nullptr);
        EXPECT_EQ(sprites.GetIndexByName("interface.bsprite"), -1);
        EXPECT_EQ(sprites.GetSprite(nullptr), nullptr);
        EXPECT_EQ(sprites.GetIndexByName(nullptr), -1);
        EXPECT_EQ(sprites.GetSprite(""), nullptr);
    }
    EXPECT_EQ(CSpriteManager::Singleton, nullptr);
    CSpriteManager::Singleton = previous;
}

} // namespace
