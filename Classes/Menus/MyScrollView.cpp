// One-direction lists.
#include "Classes/Menus/MyScrollView.h"

#include "engine/render/TextureCache.h"
#include "engine/ui/ScrollView.h"

using namespace engine::ui;

MyScrollView* MyScrollView::create(ScrollView* scrollView, int direction)
{
    if (!scrollView) return nullptr;
    auto* list = new MyScrollView();
    if (!list->init(scrollView, direction)) {
        delete list;
        return nullptr;
    }
    // Held by its scroll view, so it goes when the screen does instead of outliving it.
    scrollView->setUserObject(list);
    list->release();
    return list;
}

bool MyScrollView::init(ScrollView* scrollView, int direction)
{
    m_scrollView = scrollView;
    m_direction = direction;
    // Lists are built when a screen opens: a good moment to let go of the last screen's pictures.
    engine::TextureCache::getInstance()->removeUnusedTextures();
    engine::TextureCache::getInstance()->dumpCachedTextureInfo();
    scrollView->setBounceEnabled(true);
    scrollView->setBackgroundColorOpacity(0);
    if (direction == 0) {
        scrollView->setDirection(ScrollDirection::Vertical);
        scrollView->setLayoutType(LayoutType::Vertical);
    } else if (direction == 1) {
        scrollView->setDirection(ScrollDirection::Horizontal);
        scrollView->setLayoutType(LayoutType::Horizontal);
    }
    return true;
}

void MyScrollView::additem(Widget* item)
{
    if (!item || !m_scrollView) return;
    m_scrollView->addChild(item);
    updateSize();
}

void MyScrollView::updateSize()
{
    if (!m_scrollView) return;
    const engine::Size view = m_scrollView->getContentSize();
    float sum = 0;
    for (engine::Node* child : m_scrollView->getInnerContainer()->getChildren()) {
        if (!dynamic_cast<Widget*>(child)) continue;  // the area's own drawing nodes are not items
        const engine::Size s = child->getContentSize();
        sum += m_direction == 1 ? s.width * child->getScaleX() : s.height * child->getScaleY();
    }
    if (m_direction == 0) m_scrollView->setInnerContainerSize(engine::Size(view.width, sum));
    else if (m_direction == 1) m_scrollView->setInnerContainerSize(engine::Size(sum, view.height));
    m_scrollView->doLayout();
}
