// Builds widget trees from UI files (the format is described in FORMAT.md beside this file).
#pragma once

#include <string>

namespace engine::ui {

class Widget;

/// Reads UI files. A broken file gives null and one log line saying where and what.
class UIReader {
public:
    /// The tree of the UI file `file` (an asset name or a path; the current language's own
    /// layout when there is one), autoreleased; null when the file is missing or broken.
    static Widget* widgetFromFile(const std::string& file);
    /// The tree described by `json`; `source` names it in log lines.
    static Widget* widgetFromString(const std::string& json, const std::string& source);
    /// Why the last read on this thread failed (empty after a success).
    static const std::string& lastError();
};

} // namespace engine::ui
