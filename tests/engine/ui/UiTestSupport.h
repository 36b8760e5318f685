// Shared set-up of the UI tests: the data folder among the asset folders, a scene with a UI
// layer, and the log lines written meanwhile.
#pragma once

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIReader.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

/// The folder of this suite's UI files and pictures.
inline std::string dataDir() { return FLYFEAST_UI_TEST_DATA; }

/// A harness with a running scene, the data folder searched first and the log captured.
struct UiTest : ::testing::Test {
    engine::Harness harness;
    engine::Scene* scene = nullptr;
    std::vector<std::string> logLines;
    std::vector<std::string> savedPaths;

    void SetUp() override
    {
        savedPaths = engine::FileUtils::getInstance().getSearchPaths();
        std::vector<std::string> paths = savedPaths;
        paths.insert(paths.begin(), dataDir() + "/");
        engine::FileUtils::getInstance().setSearchPaths(paths);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    void TearDown() override
    {
        engine::setLogSink(nullptr);
        engine::FileUtils::getInstance().setSearchPaths(savedPaths);
    }

    /// A UI layer added to the scene.
    engine::ui::UILayer* addLayer(int priority = 0)
    {
        engine::ui::UILayer* layer = engine::ui::UILayer::create();
        layer->setPriority(priority);
        scene->addChild(layer);
        return layer;
    }
    /// Whether some log line contains `text`.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : logLines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

/// The world point at the centre of a widget.
inline engine::Vec2 centreOf(const engine::ui::Widget* w)
{
    return w->convertToWorldSpace(engine::Vec2(w->getContentSize().width / 2, w->getContentSize().height / 2));
}

} // namespace uitest
