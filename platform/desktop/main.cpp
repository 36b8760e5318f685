// flyfeast: the game in an SDL2 window, or a headless screenshot.
#include "platform/desktop/DesktopHost.h"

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
    engine::DesktopHost host(options);
    return options.screenshot.empty() ? host.run() : host.runScreenshot();
}
