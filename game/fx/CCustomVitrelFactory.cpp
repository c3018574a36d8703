#include "game/fx/CCustomVitrelFactory.h"

#include "engine/io/CCustomFileSystem.h"

CCustomVitrelFactory g_CustomVitrelFactory;

// Nothing calls into this file by name: the factory acts through its constructor. The game
// library's link options ask for this symbol, which keeps the file (and so the factory) in every
// program that links the library.
extern "C" const int game_engine_hooks_anchor = 1;

boost::intrusive_ptr<vitrel::io::IFileSystem> CCustomVitrelFactory::createFileSystem()
{
    return boost::intrusive_ptr<vitrel::io::IFileSystem>(new CCustomFileSystem());
}
