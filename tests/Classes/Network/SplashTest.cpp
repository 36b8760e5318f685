// The splash: the logo appears at 1 s and not before, and the loading scene follows at 2 s, once.
#include "Classes/Network/CLoadingScene.h"
#include "Classes/Network/CLog.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

// Plays the splash in simulated time and looks at it just before and just after each of its two
// moments. The helper finds a layer by its type among a scene's direct children, which tells the
// test which scene is running. It gives null for no scene or no match.
template <typename T> T* layerOf(engine::Scene* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (T* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

} // namespace

TEST(Splash, LogoFadesInAtOneSecondAndLoadingFollowsAtTwo)
{
    engine::Harness harness;
    harness.runScene(CLog::scene());
    engine::Director* director = engine::Director::getInstance();
    // The reference keeps the splash alive after its scene is replaced, so hasLeft can still be
    // asked at the end.
    engine::RefPtr<CLog> splash(layerOf<CLog>(director->getRunningScene()));
    ASSERT_TRUE(splash);

    ASSERT_TRUE(splash->getLogo()) << "ui/logo.png";
    harness.stepSeconds(0.9f);
    EXPECT_FALSE(splash->getLogo()->isVisible());
    EXPECT_FALSE(splash->hasLeft());

    // The clock now stands at 1.1 s; the last step takes it to 2.1 s.
    harness.stepSeconds(0.2f);
    EXPECT_TRUE(splash->getLogo()->isVisible());
    EXPECT_FALSE(splash->hasLeft());
    EXPECT_TRUE(layerOf<CLog>(director->getRunningScene()));

    harness.stepSeconds(1.0f);
    EXPECT_TRUE(splash->hasLeft());
    EXPECT_TRUE(layerOf<CLoadingScene>(director->getRunningScene()));
}
