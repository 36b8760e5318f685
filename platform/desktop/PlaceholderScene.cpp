// The host's placeholder scene; its fly is drawn in code so it needs no asset.
#include "platform/desktop/PlaceholderScene.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/text/Label.h"

#include <SDL.h>

#include <cmath>

namespace engine {

namespace {

// A round dark-outlined fly: body, two pale wings, two eyes.
Texture2D* drawFly()
{
    const int n = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    // Pitch counts bytes and may include padding at the end of a row, so the step between rows
    // comes from it and not from the width. Each pixel takes four bytes.
    const int stride = s->pitch / 4;
    auto put = [&](int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
        px[y * stride + x] = SDL_MapRGBA(s->format, r, g, b, a);
    };
    // True within an ellipse, edge included: for centre (32, 38) and radii 18 and 20, the point
    // (50, 38) gives exactly 1 and counts.
    auto inside = [](float x, float y, float cx, float cy, float rx, float ry) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Pixels are tested at their centres, which keeps the shapes symmetrical: pixels 31
            // and 32 both lie 0.5 from x = 32.
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            put(x, y, 0, 0, 0, 0);
            // The order matters, as each put replaces the pixel without blending. A dark ellipse
            // comes first and a smaller one covers its middle, leaving the outline; the body then
            // hides the inner ends of the wings, and the eyes go on last.
            if (inside(fx, fy, 20, 16, 14, 10) || inside(fx, fy, 44, 16, 14, 10)) put(x, y, 40, 40, 60, 255);
            if (inside(fx, fy, 20, 16, 12, 8) || inside(fx, fy, 44, 16, 12, 8)) put(x, y, 220, 240, 255, 200);
            if (inside(fx, fy, 32, 38, 18, 20)) put(x, y, 30, 30, 40, 255);
            if (inside(fx, fy, 32, 38, 15, 17)) put(x, y, 90, 110, 60, 255);
            if (inside(fx, fy, 25, 32, 5, 5) || inside(fx, fy, 39, 32, 5, 5)) put(x, y, 200, 30, 30, 255);
        }
    }
    return Texture2D::createWithSurface(s, "placeholder:fly");
}

} // namespace

// Null only when the scene itself cannot be made; a sky, title or fly that fails is left out.
Scene* createPlaceholderScene()
{
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    Size win = Director::getInstance()->getWinSize();
    if (LayerColor* sky = LayerColor::create(Color4B(120, 190, 235, 255))) scene->addChild(sky);
    if (Label* title = Label::create("Fly Feast 苍蝇大餐", "Arial", 48)) {
        title->setPosition(win.width / 2, win.height * 0.72f);
        title->setColor(Color3B(40, 40, 60));
        scene->addChild(title, 1);
    }
    if (Sprite* fly = Sprite::createWithTexture(drawFly())) {
        fly->setScale(1.5f);
        Vec2 centre(win.width / 2, win.height * 0.38f);
        fly->setPosition(centre);
        scene->addChild(fly, 2);
        // Circle the centre so a person can see the frame loop runs.
        float t = 0;
        // The lambda keeps its own t between calls, hence mutable. One lap takes 2π of accumulated
        // dt, on an ellipse reaching 120 sideways and 40 up and down.
        fly->schedule("circle", [fly, centre, t](float dt) mutable {
            t += dt;
            fly->setPosition(centre + Vec2(std::cos(t) * 120, std::sin(t) * 40));
            fly->setRotation(-std::cos(t) * 20);
        });
    }
    return scene;
}

} // namespace engine
