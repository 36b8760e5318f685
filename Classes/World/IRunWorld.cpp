// The level being played.
#include "Classes/World/IRunWorld.h"

namespace {
IRunWorld* s_current = nullptr;
} // namespace

IRunWorld* IRunWorld::current() { return s_current; }
void IRunWorld::setCurrent(IRunWorld* world) { s_current = world; }
// Null both between levels and when the level has no fly, so one check covers both.
CHeroMain* IRunWorld::currentHero() { return s_current ? s_current->getHeroMain() : nullptr; }
