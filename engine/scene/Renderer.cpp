// Shared drawing helpers.
#include "engine/scene/Renderer.h"

namespace engine {

void Renderer::fillRect(const AffineTransform& world, const Size& size, const Color4B& color)
{
    // Corners run counter-clockwise from the bottom-left; v is 1 at the bottom because texture
    // coordinates start at the image's top while content y points up.
    Vertex v[4] = {{world.apply(Vec2(0, 0)), color, {0, 1}},
                   {world.apply(Vec2(size.width, 0)), color, {1, 1}},
                   {world.apply(Vec2(size.width, size.height)), color, {1, 0}},
                   {world.apply(Vec2(0, size.height)), color, {0, 0}}};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(nullptr, v, 4, indices, 6);
}

} // namespace engine
