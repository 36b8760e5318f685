// Reference counting, the autorelease pool and the RAII owner.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

namespace {

// Follows objects through retain, release, autorelease and RefPtr, and checks when they die. Probe
// adds one to a counter owned by the test when it is destroyed, so a death can be seen without
// touching the freed object. A new object starts with one reference, which the creator must
// release or hand to the pool with autorelease.
struct Probe : engine::Ref {
    explicit Probe(int* deaths) : m_deaths(deaths) {}
    ~Probe() override { ++*m_deaths; }
    int* m_deaths;
};

TEST(Ref, AutoreleasedObjectLivesUntilThePoolDrains)
{
    int deaths = 0;
    auto* p = new Probe(&deaths);
    p->autorelease();
    // The count is now 2; the drain gives up the pool's reference and leaves this one.
    p->retain();  // an owner takes it during the frame
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain)
{
    int deaths = 0;
    struct Chain : engine::Ref {
        Chain(Probe* next) : m_next(next) {}
        // This runs inside the drain that destroys the Chain, so tail enters the pool while it is
        // being emptied and must survive until the second drain.
        ~Chain() override { m_next->autorelease(); }
        Probe* m_next;
    };
    auto* tail = new Probe(&deaths);
    (new Chain(tail))->autorelease();
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(engine::AutoreleasePool::current().contains(tail));
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, HoldsOneReferenceAndSurvivesSelfAssignment)
{
    int deaths = 0;
    auto* raw = new Probe(&deaths);
    {
        engine::RefPtr<Probe> a(raw);
        raw->release();  // the creator's reference
        EXPECT_EQ(raw->getReferenceCount(), 1u);
        engine::RefPtr<Probe> b = a;
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        // Neither line may gain or lose a reference: the count stays at 2, one for a and one for
        // b.
        b = b;
        b.reset(b.get());
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        // The move hands b's reference to c, so b becomes empty and the count stays at 2. Leaving
        // the block releases c and a, which destroys the object.
        engine::RefPtr<Probe> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(raw->getReferenceCount(), 2u);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, LiveCountFollowsObjects)
{
    const auto before = engine::Ref::liveCount();
    int deaths = 0;
    auto* p = new Probe(&deaths);
    EXPECT_EQ(engine::Ref::liveCount(), before + 1);
    p->release();
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

} // namespace
