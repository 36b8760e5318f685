// The entry points' work: JVM hand-over, first start and GL context re-creation.
#include "platform/android/jni/AppEntry.h"

#include "Classes/Menus/MenusInstall.h"
#include "Classes/Run/AppDelegate.h"
#include "engine/input/NotificationCenter.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Share.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "platform/android/jni/AndroidSharer.h"

#include <memory>

namespace flyfeast {

namespace {
AppDelegate* g_app = nullptr;
int g_created = 0;
} // namespace

jint onLibraryLoad(JavaVM* vm)
{
    engine::JavaBridge::setJavaVM(vm);
    // Global references must be taken here, on the loading thread, while the app's class loader is current.
    engine::JavaBridge::cacheClass(AndroidSharer::kActivityClass);
    engine::Share::setSharer(std::make_unique<AndroidSharer>());
    installMenus();
    return JNI_VERSION_1_4;
}

void onRendererInit(int widthPx, int heightPx)
{
    engine::Director* director = engine::Director::getInstance();
    if (!g_app) {
        director->setFrameSize(static_cast<float>(widthPx), static_cast<float>(heightPx));
        g_app = new AppDelegate();  // lives as long as the process
        ++g_created;
        g_app->run();
        return;
    }
    // A new GL context: every uploaded texture is gone with the old one.
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::NotificationCenter::getInstance().postNotification("event_come_to_foreground");
}

int applicationsCreated() { return g_created; }

} // namespace flyfeast
