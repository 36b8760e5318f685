// The application object: what the host calls at launch and when the app leaves and returns.
#pragma once

namespace engine {

/// The game derives one; the host (desktop window or phone glue) creates it once and calls it.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The one application of the process, or null before it is created.
    static Application* getInstance();

    /// Called once when the host is ready; returns false to quit.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app went to the background (desktop: the window lost focus).
    virtual void applicationDidEnterBackground() = 0;
    /// The app came back (desktop: the window regained focus).
    virtual void applicationWillEnterForeground() = 0;

    /// Starts the application: calls applicationDidFinishLaunching.
    bool run();
};

} // namespace engine
