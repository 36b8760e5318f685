// The application's three handlers.
#include "Classes/Run/AppDelegate.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

bool isfirst = true;
int inbacktime = 0;

// Empty until setFirstSceneFactory is called, so that has to happen before launch; otherwise
// applicationDidFinishLaunching logs and returns false.
std::function<engine::Scene*()>& AppDelegate::firstSceneFactory()
{
    static std::function<engine::Scene*()> factory;
    return factory;
}

void AppDelegate::setFirstSceneFactory(std::function<engine::Scene*()> factory)
{
    firstSceneFactory() = std::move(factory);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::FixedHeight);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    // The phone starts here with no command line: the stored choice, else the phone's language on
    // a first start. (The desktop has applied its own choice already, and stored it.)
    Language::start("", m_localeGuess);
    // The factory runs only after the design size and the language are set, so the first scene can
    // rely on both while it is being built.
    engine::Scene* first = firstSceneFactory() ? firstSceneFactory()() : nullptr;
    if (!first) {
        engine::log("no first scene to run");
        return false;
    }
    director->runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
    // The time is stored whether or not a hub exists; applicationWillEnterForeground decides
    // whether it counts.
    CDataTools::SaveInBackTime(static_cast<long>(engine::Clock::now()));
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
    // Going to the background pauses the music without looking at the setting, so the setting is
    // checked here to keep switched-off music silent.
    if (UtilTools::getIntegerForKey(SettingsKeys::kMusicOn) != 0) {
        engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    }
    // Leaving at 1000 and returning at 1090 gives 90. Without a hub, inbacktime keeps its earlier
    // value.
    if (!isfirst) {
        inbacktime = static_cast<int>(engine::Clock::now() - CDataTools::GetInBackTime());
    }
}
