// The process's run mode.
#include "Classes/Data/RunMode.h"

#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"

// Holds the process's single RunMode, built on first use, and recognises a tutorial run from it
// and two saved settings.
RunMode& runMode()
{
    static RunMode mode;
    return mode;
}

bool isTutorialRunMode()
{
    const RunMode& mode = runMode();
    return UtilTools::getIntegerForKey(SettingsKeys::kLevel) == 0 && UtilTools::getIntegerForKey(SettingsKeys::kTutorialDone) == 0 && !mode.challengeLevel &&
           mode.difficulty == EDIFFICULTY_EASY;
}
