/*
 * Keeps the one clip rectangle that the sprites share.
 */
#include "game/ui/flash/CSprite.h"

vitrel::core::rect<int> CSprite::s_clip;

void CSprite::ResetClip()
{
    s_clip = vitrel::core::rect<int>();
}
