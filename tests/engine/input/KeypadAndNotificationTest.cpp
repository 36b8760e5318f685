// The back and menu keys, and named notifications.
#include "engine/input/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Harness;

// Checks that back and menu keys reach the layers of the running scene, and that named
// notifications reach their observers. Key layers append their label and the key to one shared
// list, which is compared with the expected order. In both tests the set of receivers changes
// during delivery: a layer removes itself, and one observer unregisters another.
std::vector<std::string> g_keys;

class KeyLayer : public engine::Layer {
public:
    // The returned layer is autoreleased, so the caller must add it to a parent or retain it
    // before the pool drains.
    static KeyLayer* create(const std::string& name)
    {
        auto* l = new KeyLayer();
        l->m_label = name;
        l->init();
        l->setKeypadEnabled(true);
        l->autorelease();
        return l;
    }
    void keyBackClicked() override
    {
        g_keys.push_back(m_label + ".back");
        if (closeOnBack) removeFromParent();
    }
    void keyMenuClicked() override { g_keys.push_back(m_label + ".menu"); }
    bool closeOnBack = false;

private:
    std::string m_label;
};

TEST(Keypad, KeysReachLayersOnTheStageAndALayerMayCloseItselfOnBack)
{
    Harness harness;
    g_keys.clear();
    auto* scene = engine::Scene::create();
    harness.runScene(scene);
    auto* hud = KeyLayer::create("hud");
    auto* dialog = KeyLayer::create("dialog");
    dialog->closeOnBack = true;
    scene->addChild(hud);
    scene->addChild(dialog);
    harness.pressBack();
    harness.step(1);
    harness.pressBack();
    harness.pressMenu();
    EXPECT_EQ(g_keys, (std::vector<std::string>{"hud.back", "dialog.back", "hud.back", "hud.menu"}));
}

TEST(Notifications, ObserversAreCalledInOrderAndMayUnregisterWhilePosting)
{
    auto& centre = engine::NotificationCenter::getInstance();
    std::vector<std::string> calls;
    int a = 0, b = 0;
    // The addresses of a and b serve only as observer identities; their values are not read.
    centre.addObserver(&a, "event_come_to_foreground", [&](engine::Ref*) {
        calls.push_back("a");
        // This removes b for one name only and before its turn comes, so b misses this post but
        // still receives "other".
        centre.removeObserver(&b, "event_come_to_foreground");
    });
    centre.addObserver(&b, "event_come_to_foreground", [&](engine::Ref*) { calls.push_back("b"); });
    centre.addObserver(&b, "other", [&](engine::Ref*) { calls.push_back("other"); });
    centre.postNotification("event_come_to_foreground");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    centre.postNotification("other");
    EXPECT_EQ(calls.back(), "other");
    // The centre is shared and the callbacks capture locals by reference, so none may stay
    // registered after the test.
    centre.removeAllObservers(&a);
    centre.removeAllObservers(&b);
    EXPECT_EQ(centre.observerCount("event_come_to_foreground"), 0u);
}

} // namespace
