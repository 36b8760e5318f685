// The include scanner and the layer check.
#include "tests/layering/IncludeLayers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace layering {

namespace {

// Empty parts are dropped, so "/a//b/" gives a and b, and "" gives an empty list. normalize relies
// on this when a file at the root yields a path with a leading slash.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/')) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// "a/./b/../c" -> "a/c"; "" when ".." climbs out of the start.
std::string normalize(const std::string& path)
{
    // Works as a stack: a name is pushed and ".." pops the last one. For "a/../../b" the second
    // ".." finds it empty, so the result is "" rather than a path outside the start.
    std::vector<std::string> out;
    for (const std::string& p : splitPath(path)) {
        if (p == ".") continue;
        if (p == "..") {
            if (out.empty()) return "";
            out.pop_back();
            continue;
        }
        out.push_back(p);
    }
    std::string joined;
    for (const std::string& p : out) joined += (joined.empty() ? "" : "/") + p;
    return joined;
}

// The extension is compared with its case, so ".h" matches and ".H" does not.
bool isSource(const fs::path& p)
{
    static const std::set<std::string> kinds = {".h", ".hh", ".hpp", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx"};
    return kinds.count(p.extension().string()) != 0;
}

// An unreadable file throws, because an empty text would look like a file without includes.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::vector<IncludeLine> readIncludes(const std::string& text)
{
    std::vector<IncludeLine> found;
    // Lives outside the line loop, since a block comment may span lines; literals are closed off
    // at the end of each line.
    bool inBlockComment = false;
    int lineNo = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        // Blank out comments so only code is left; a directive must start its line.
        std::string code;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (inBlockComment) {
                if (line.compare(i, 2, "*/") == 0) {
                    inBlockComment = false;
                    ++i;
                }
                // Commented characters become spaces instead of vanishing, so a "#" that follows a
                // closed comment still counts as the first thing on its line.
                code += ' ';
                continue;
            }
            if (line.compare(i, 2, "/*") == 0) {
                inBlockComment = true;
                ++i;
                code += ' ';
                continue;
            }
            if (line.compare(i, 2, "//") == 0) break;
            if (line[i] == '"' || line[i] == '\'') {
                // A literal: "/*" inside one opens no comment.
                std::size_t end = i + 1;
                while (end < line.size() && line[end] != line[i]) end += line[end] == '\\' ? 2 : 1;
                // A missing closing quote, or a backslash at the end, carries the index past the
                // line. For a three-character line holding a quote and ab, end reaches 3 and is
                // pulled back to 2.
                end = std::min(end, line.size() - 1);
                // The literal is kept whole because a quoted include path is itself one; blanking
                // it would lose the path read below.
                code.append(line, i, end - i + 1);
                i = end;
                continue;
            }
            code += line[i];
        }
        std::size_t i = code.find_first_not_of(" \t");
        // A directive quoted inside a string is rejected here, as its line starts with something
        // other than "#".
        if (i == std::string::npos || code[i] != '#') continue;
        i = code.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || code.compare(i, 7, "include") != 0) continue;
        i = code.find_first_not_of(" \t", i + 7);
        if (i == std::string::npos) continue;
        char open = code[i];
        if (open != '"' && open != '<') continue;  // a macro: nothing to read
        char close = open == '"' ? '"' : '>';
        std::size_t end = code.find(close, i + 1);
        if (end == std::string::npos) continue;
        found.push_back({lineNo, code.substr(i + 1, end - i - 1), open == '"'});
    }
    return found;
}

std::string resolveInclude(const std::string& root, const std::string& fileRel, const IncludeLine& inc)
{
    if (inc.quoted) {
        std::string dir = fs::path(fileRel).parent_path().generic_string();
        std::string beside = normalize(dir + "/" + inc.path);
        // "./x" and "../x" can only mean the including file's folder, found there or not.
        bool explicitlyRelative = inc.path.rfind("./", 0) == 0 || inc.path.rfind("../", 0) == 0;
        // Returned without looking at the disk: "../scene/Gone.h" in engine/base/Log.cpp gives
        // engine/scene/Gone.h, so a wrong layer is reported even when the header does not exist.
        if (explicitlyRelative) return beside;
        if (fs::exists(fs::path(root) / beside)) return beside;
    }
    // Angle includes come straight here, as do plain quoted ones with no file beside the includer.
    // System headers pass through too: <vector> becomes "vector", which checkLayers ignores unless
    // that name is forbidden.
    return normalize(inc.path);
}

std::vector<Violation> checkLayers(const std::string& root, const LayerOrder& order)
{
    // Turns the order into a number per folder: with "base,platform,scene,ui", base is 0 and ui is
    // 3. A folder listed twice keeps its later level.
    std::map<std::string, std::size_t> levelOf;
    for (std::size_t level = 0; level < order.levels.size(); ++level) {
        for (const std::string& folder : order.levels[level]) levelOf[folder] = level;
    }
    const fs::path top = fs::path(root) / order.top;
    if (!fs::is_directory(top)) throw std::runtime_error("no folder " + top.string());

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order, so sorting is what makes the report the same on each
    // run.
    std::sort(files.begin(), files.end());

    std::vector<Violation> out;
    std::set<std::string> unplaced;
    for (const fs::path& file : files) {
        const std::string rel = fs::relative(file, root).generic_string();
        const std::vector<std::string> parts = splitPath(rel);
        // Three parts are the least for a file in a folder, as in engine/base/Ref.h.
        // engine/Everything.h has two, gets the folder name "" and so finds no level.
        const bool inFolder = parts.size() >= 3;
        const std::string folder = inFolder ? parts[1] : "";
        auto own = levelOf.find(folder);
        if (own == levelOf.end()) {
            // Reported once per folder; its includes cannot be judged without a place.
            std::string where = inFolder ? order.top + "/" + folder : rel;
            if (unplaced.insert(where).second) {
                out.push_back({where, 0, "", inFolder ? "folder has no place in the order" : "file outside every folder of the order"});
            }
            continue;
        }
        for (const IncludeLine& inc : readIncludes(readFile(file))) {
            const std::string target = resolveInclude(root, rel, inc);
            const std::vector<std::string> to = splitPath(target);
            // An empty target means the path climbed out of the root; skipping it also guards the
            // to[0] below.
            if (to.empty()) continue;
            // Compares the first part only, so platform/desktop/Host.h is caught while
            // engine/platform/Clock.h goes on to the level check.
            if (std::find(order.forbidden.begin(), order.forbidden.end(), to[0]) != order.forbidden.end()) {
                out.push_back({rel, inc.line, target, order.top + "/ never includes " + to[0] + "/"});
                continue;
            }
            // Only files inside another folder of the same top are compared; a folder may include
            // itself freely.
            if (to[0] != order.top || to.size() < 3 || to[1] == folder) continue;
            auto theirs = levelOf.find(to[1]);
            if (theirs == levelOf.end()) {
                // Strictly greater, so folders sharing a level may include each other. platform
                // (1) including scene (2) is reported, the reverse is not.
                out.push_back({rel, inc.line, target, order.top + "/" + to[1] + " has no place in the order"});
            } else if (theirs->second > own->second) {
                out.push_back({rel, inc.line, target,
                               order.top + "/" + folder + " sits below " + order.top + "/" + to[1]});
            }
        }
    }
    return out;
}

std::string describe(const std::vector<Violation>& violations)
{
    std::string text;
    for (const Violation& v : violations) {
        text += v.file;
        if (v.line > 0) text += ":" + std::to_string(v.line) + ": includes " + v.include;
        text += ": " + v.reason + "\n";
    }
    return text;
}

std::vector<std::vector<std::string>> levelsFromList(const std::string& list)
{
    std::vector<std::vector<std::string>> levels;
    std::istringstream in(list);
    std::string level;
    while (std::getline(in, level, ',')) {
        std::istringstream names(level);
        std::vector<std::string> folders;
        std::string name;
        while (names >> name) folders.push_back(name);
        // Blank levels take no number: "a,,b" puts a at 0 and b at 1.
        if (!folders.empty()) levels.push_back(folders);
    }
    return levels;
}

} // namespace layering
