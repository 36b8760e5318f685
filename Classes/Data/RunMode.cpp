// The process's run mode.
#include "Classes/Data/RunMode.h"

#include "Classes/Data/UtilTools.h"

RunMode& runMode()
{
    static RunMode mode;
    return mode;
}

bool isTutorialRunMode()
{
    const RunMode& mode = runMode();
    return UtilTools::getIntegerForKey("nl") == 0 && UtilTools::getIntegerForKey("test") == 0 && !mode.challengeLevel &&
           mode.difficulty == EDIFFICULTY_EASY;
}
