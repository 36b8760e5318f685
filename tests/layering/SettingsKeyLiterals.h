// Finds settings keys written as string literals in the game's code: every key has a named
// constant in Classes/Data/SettingsKeys.h, so a literal is a typo waiting to happen.
#pragma once

#include <string>
#include <vector>

namespace layering {

/// One call that passes a literal as its settings key.
struct KeyLiteral {
    std::string file;  // relative to the root, '/'-separated
    int line = 0;
    std::string call;  // the call up to and including the literal
};

/// Every `...ForKey("...")` or `hasKey("...")` call in the C++ sources under root/<folder> for
/// each folder, comments skipped, sorted by file and line. Throws std::runtime_error when a
/// folder cannot be read.
std::vector<KeyLiteral> findKeyLiterals(const std::string& root, const std::vector<std::string>& folders);

/// One line per literal: "file:line: call".
std::string describe(const std::vector<KeyLiteral>& found);

} // namespace layering
