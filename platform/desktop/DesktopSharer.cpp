// The desktop's share: a line saying where the screenshot is.
#include "platform/desktop/DesktopSharer.h"

#include "engine/base/Log.h"

#include <filesystem>
#include <system_error>

namespace engine {

bool DesktopSharer::share(const std::string& imagePath, const std::string& text)
{
    // With an error_code, absolute reports failure instead of throwing, and the path then goes out
    // as given.
    std::error_code error;
    std::filesystem::path where = std::filesystem::absolute(imagePath, error);
    const std::string path = error ? imagePath : where.lexically_normal().string();
    std::string line = "share: screenshot saved at " + path;
    if (!text.empty()) line += " (" + text + ")";
    log("%s", line.c_str());
    m_out << line << '\n';
    m_out.flush();
    // Flushing first makes a failed write show in the stream state, which becomes the result.
    return !m_out.fail();
}

} // namespace engine
