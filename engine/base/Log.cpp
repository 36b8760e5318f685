// The engine's log.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
// Formats each message and passes it to the installed sink, or to stderr when that is empty; the
// sink is a function-local static, so it exists by the first call.
std::function<void(const std::string&)>& sink()
{
    static std::function<void(const std::string&)> s;
    return s;
}
} // namespace

void log(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 2047 characters and the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (sink()) {
        sink()(buffer);
    } else {
        std::fprintf(stderr, "%s\n", buffer);
    }
}

std::function<void(const std::string&)> setLogSink(std::function<void(const std::string&)> s)
{
    auto previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

} // namespace engine
