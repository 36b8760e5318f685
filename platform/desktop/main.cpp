// flyfeast: the game in an SDL2 window, a headless screenshot, or a headless run from recorded input.
#include "Classes/Run/AppDelegate.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Share.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/DesktopSharer.h"
#include "platform/desktop/GameStart.h"
#include "platform/desktop/HeadlessRun.h"

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    engine::DesktopOptions options;
    std::string error;
    if (!engine::parseDesktopOptions(argc, argv, options, error)) {
        std::cerr << argv[0] << ": " << error << "\n";
        engine::printDesktopUsage(std::cerr, argv[0]);
        return 2;
    }
    if (options.help) {
        engine::printDesktopUsage(std::cout, argv[0]);
        return 0;
    }
    if (options.headless) return flyfeast::runHeadless(options, std::cout, std::cerr);
    // A shared screenshot is announced where the player started the game from.
    engine::Share::setSharer(std::make_unique<engine::DesktopSharer>(std::cout));
    if (!flyfeast::checkWindowedStart(options, error)) {
        std::cerr << argv[0] << ": " << error << "\n";
        flyfeast::shutDownGame();
        return 1;
    }
    int code = 0;
    {
        engine::DesktopHost host(options);
        host.steering().locateFly = flyfeast::playerFlyOnScreen;
        host.turnedLevelShowing = flyfeast::turnedLevelShowing;
        // The host calls the application at launch and when the window loses or regains focus.
        AppDelegate app;
        AppDelegate::setFirstSceneFactory([&options] { return flyfeast::desktopFirstScene(options); });
        code = options.screenshot.empty() ? host.run() : host.runScreenshot();
    }
    flyfeast::shutDownGame();
    if (int failed = engine::FileUtils::getInstance().failedWrites(); failed > 0 && code == 0) {
        std::cerr << argv[0] << ": " << failed << (failed == 1 ? " save" : " saves")
                  << " failed; the first: " << engine::FileUtils::getInstance().firstWriteFailure() << "\n";
        code = 1;
    }
    return code;
}
