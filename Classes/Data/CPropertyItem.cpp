// The profile object's storage: the records it carries are built in place, one kind at a time.
#include "Classes/Data/CPropertyItem.h"

#include <new>
#include <type_traits>

// Every record is plain data, so building a new one over another needs no destructor call.
static_assert(std::is_trivially_destructible<StructDef::SHERO>::value, "records must stay plain data");
static_assert(std::is_trivially_destructible<StructDef::STASK>::value, "records must stay plain data");
static_assert(std::is_trivially_destructible<StructDef::SPROP>::value, "records must stay plain data");

CPropertyItem::CPropertyItem() { m_uProperty.pHero = new (m_aStorage) StructDef::SHERO(); }

CPropertyItem::~CPropertyItem() = default;

CPropertyItem* CPropertyItem::create()
{
    auto* item = new CPropertyItem();
    item->autorelease();
    return item;
}

void CPropertyItem::lendHero(StructDef::SHERO* hero)
{
    if (!hero) {
        m_pLentHero = nullptr;
        m_uProperty.pHero = new (m_aStorage) StructDef::SHERO();
        return;
    }
    m_pLentHero = hero;
    m_uProperty.pHero = hero;
}

StructDef::SHERO* CPropertyItem::resetHero()
{
    if (m_pLentHero) {
        *m_pLentHero = StructDef::SHERO();
        m_uProperty.pHero = m_pLentHero;
    } else {
        m_uProperty.pHero = new (m_aStorage) StructDef::SHERO();
    }
    return m_uProperty.pHero;
}

StructDef::STASK* CPropertyItem::resetTask()
{
    m_pLentHero = nullptr;
    m_uProperty.pTask = new (m_aStorage) StructDef::STASK();
    return m_uProperty.pTask;
}

StructDef::SPROP* CPropertyItem::resetProp()
{
    m_pLentHero = nullptr;
    m_uProperty.pProp = new (m_aStorage) StructDef::SPROP();
    return m_uProperty.pProp;
}
