// The profile object: one record (profile, tasks or a price) filled from and saved to the save files.
#pragma once

#include "Classes/Data/StructDef.h"
#include "engine/base/Ref.h"

#include <algorithm>

/// Carries one record for the code that reads or changes it; nothing keeps it open between uses.
class CPropertyItem : public engine::Ref {
public:
    /// Which record the object carries follows from the read that last filled it.
    union UPROPERTY {
        StructDef::SHERO* pHero;
        StructDef::STASK* pTask;
        StructDef::SPROP* pProp;
    };

    /// Holds a default profile record of its own (coins and gems 0).
    CPropertyItem();
    ~CPropertyItem() override;

    /// A new autoreleased object holding a default profile record.
    static CPropertyItem* create();

    /// Points the profile record at one owned elsewhere (the fly's copy) for a save; it is never freed here.
    void lendHero(StructDef::SHERO* hero);
    /// Whether the profile record is lent.
    bool isHeroLent() const { return m_pLentHero != nullptr; }

    /// A default profile record to be filled: the lent one, else one built afresh in the own storage.
    StructDef::SHERO* resetHero();
    /// A zeroed task record built in the own storage, overlaying the profile record.
    StructDef::STASK* resetTask();
    /// A zeroed price record built in the own storage, overlaying the profile record.
    StructDef::SPROP* resetProp();

    /// The record carried.
    UPROPERTY m_uProperty;

private:
    static constexpr std::size_t kStorageSize =
        std::max({sizeof(StructDef::SHERO), sizeof(StructDef::STASK), sizeof(StructDef::SPROP)});

    // The three records share this storage; each read builds its own record type in it, so the
    // overlay never reads one type through another.
    alignas(StructDef::SHERO) alignas(StructDef::STASK) alignas(StructDef::SPROP) unsigned char
        m_aStorage[kStorageSize];
    StructDef::SHERO* m_pLentHero = nullptr;
};
