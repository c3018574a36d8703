#include "game/mp/MpPlayer.h"

MpPlayer::MpPlayer(int index, int) : m_index(index) {}
