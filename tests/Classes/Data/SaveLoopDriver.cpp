// Saves the profile, the tasks and a setting over and over until it is killed: the crash-consistency
// test starts it, kills it at random moments and checks what is left on disk.
// Usage: save_loop_driver DIR [SAVES]   (SAVES rounds, then a clean exit; none: until killed)
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "Classes/Data/UtilTools.h"
#include "engine/platform/FileUtils.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [SAVES]\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!engine::FileUtils::getInstance().openWritableFolder(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Whoever waits for the start may now kill at any moment.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    long rounds = argc > 2 ? std::atol(argv[2]) : -1;
    CPropertyItem item;
    CDataTools::getRoleData(&item);
    StructDef::SHERO& hero = *item.m_uProperty.pHero;
    CPropertyItem tasks;
    CDataTools::GetTaskData(&tasks);
    for (long n = 0; rounds < 0 || n < rounds; ++n) {
        // Every round adds one coin, so a profile that ever goes back was lost.
        int coins = hero.coinmoney.getValue() + 1;
        hero.coinmoney = coins;
        tasks.m_uProperty.pTask->firstJewel = coins;
        if (!CDataTools::saveRoleDatas(&item) || !CDataTools::SaveTask(&tasks) ||
            !UtilTools::setIntegerForKey("xmc", coins)) {
            std::fprintf(stderr, "save %ld failed\n", n);
            return 3;
        }
    }
    return 0;
}
