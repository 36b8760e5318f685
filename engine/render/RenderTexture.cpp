// Screenshots of the running scene.
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"

#include <cmath>

namespace engine {

bool RenderTexture::saveScene(const std::string& path)
{
    if (path.empty()) return false;
    Director* d = Director::getInstance();
    Size frame = d->getFrameSize();
    // Rounded to whole pixels; createOffscreen returns null unless both sides are within 1 to
    // 16384.
    auto renderer = SdlRenderer::createOffscreen(static_cast<int>(std::lround(frame.width)),
                                                 static_cast<int>(std::lround(frame.height)));
    if (!renderer) return false;
    // The clear alpha of 255 also makes saveImage treat the picture as opaque.
    renderer->beginFrame(Color4B(0, 0, 0, 255));
    d->drawScene(*renderer);
    renderer->flush();
    // Only a leading slash counts as absolute; reading path[0] relies on the empty check above.
    std::string full = path[0] == '/' ? path : FileUtils::getInstance().getWritablePath() + path;
    if (!renderer->saveImage(full)) {
        log("screenshot: cannot write \"%s\"", full.c_str());
        return false;
    }
    return true;
}

} // namespace engine
