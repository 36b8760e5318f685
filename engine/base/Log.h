// The engine's diagnostic log: one line per call, to stderr or to a sink tests install.
#pragma once

#include <functional>
#include <string>

namespace engine {

/// Writes one printf-style line to the log.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Replaces where log lines go (null restores stderr); returns the previous sink.
std::function<void(const std::string&)> setLogSink(std::function<void(const std::string&)> sink);

} // namespace engine
