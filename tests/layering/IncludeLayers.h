// Reads the #include lines of a source tree and checks them against an order of folders: a file
// may include its own folder and the folders below it, never one above it.
#pragma once

#include <string>
#include <vector>

namespace layering {

/// An order of the folders directly under `top` (e.g. "engine"), lowest first. Folders on one
/// level may include each other.
struct LayerOrder {
    std::string top;
    std::vector<std::vector<std::string>> levels;
    /// Top-level folders of the tree that nothing under `top` may include (e.g. "Classes").
    std::vector<std::string> forbidden;
};

/// One include that breaks the order, or a folder the order does not place.
struct Violation {
    std::string file;     // relative to the root, '/'-separated
    int line = 0;         // 0 for a folder missing from the order
    std::string include;  // what the include resolves to, relative to the root
    std::string reason;
};

/// One #include directive of a file.
struct IncludeLine {
    int line = 0;
    std::string path;  // as written between the quotes or brackets
    bool quoted = false;
};

/// The #include directives of `text`, skipping comments and string literals.
std::vector<IncludeLine> readIncludes(const std::string& text);

/// Where an include leads, relative to `root`: a quoted include first next to the including file
/// (`fileRel`; always there for "./" and "../"), then from the root; "" when it leaves the root.
std::string resolveInclude(const std::string& root, const std::string& fileRel, const IncludeLine& inc);

/// Every include under root/order.top that breaks the order, and every folder under it the order
/// does not name, sorted by file and line. Throws std::runtime_error when root/order.top cannot
/// be read.
std::vector<Violation> checkLayers(const std::string& root, const LayerOrder& order);

/// One line per violation: "file:line: includes X: reason".
std::string describe(const std::vector<Violation>& violations);

/// Levels separated by ',', folders on one level by spaces ("Data,Barriers Flies,Run").
std::vector<std::vector<std::string>> levelsFromList(const std::string& list);

} // namespace layering
