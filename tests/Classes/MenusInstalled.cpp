// Test programs that play runs get the dialogs and the hub installed, as the hosts do at start-up.
#include "Classes/Menus/MenusInstall.h"

#include <gtest/gtest.h>

namespace {

class MenusInstalled : public ::testing::Environment {
public:
    void SetUp() override { installMenus(); }
};

const ::testing::Environment* const kMenus = ::testing::AddGlobalTestEnvironment(new MenusInstalled);

} // namespace
