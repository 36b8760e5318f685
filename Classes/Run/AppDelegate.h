// The game's application object: launch, going to the background and coming back.
#pragma once

#include "engine/scene/Application.h"

#include <functional>
#include <string>
#include <utility>

namespace engine {
class Scene;
}

/// False while a hub scene exists (the hub clears it in its constructor and sets it in its destructor).
extern bool isfirst;
/// Seconds spent in the background, written on return while a hub exists; the hub's stamina clock takes it.
extern int inbacktime;

/// Starts the game on the director and keeps the background time.
class AppDelegate : public engine::Application {
public:
    /// `localeGuess` is the language the system asks for ("zh", "en" or empty), taken on a first
    /// start only; the desktop has made and stored its choice before and passes none.
    explicit AppDelegate(std::string localeGuess = "") : m_localeGuess(std::move(localeGuess)) {}
    ~AppDelegate() override = default;

    /// Sets up the 800 × 480 fixed-height design, 60 frames a second, and runs the first scene.
    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop, saves the time and pauses the music.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop, resumes the music if it is on, and counts the time away for the hub.
    void applicationWillEnterForeground() override;

    /// Chooses the first scene; the start-up flow's splash is the default once it exists, and
    /// the desktop host uses it to start straight into a level.
    static void setFirstSceneFactory(std::function<engine::Scene*()> factory);

private:
    static std::function<engine::Scene*()>& firstSceneFactory();

    std::string m_localeGuess;
};
