// flyfeast: the game in an SDL2 window, a headless screenshot, or a headless run from recorded input.
#include "Classes/Run/AppDelegate.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/GameStart.h"
#include "platform/desktop/HeadlessRun.h"

#include <iostream>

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
    if (!flyfeast::checkWindowedStart(options, error)) {
        std::cerr << argv[0] << ": " << error << "\n";
        flyfeast::shutDownGame();
        return 1;
    }
    int code = 0;
    {
        engine::DesktopHost host(options);
        // The host calls the application at launch and when the window loses or regains focus.
        AppDelegate app;
        AppDelegate::setFirstSceneFactory([&options] { return flyfeast::desktopFirstScene(options); });
        code = options.screenshot.empty() ? host.run() : host.runScreenshot();
    }
    flyfeast::shutDownGame();
    return code;
}
