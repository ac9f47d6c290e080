/*
 * Checks that DocumentRegistry counts its recorders as they are created and destroyed, delivers
 * broadcast hints in order to those still alive, refuses a Repaint broadcast and pins two hint
 * values.
 */
#include "viewdoc/DocumentRegistry.h"

#include "../exchange/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

TEST(DocumentRegistry, BroadcastsTestsAndRigChangesToEveryDocument) {
    DocumentRegistry registry;
    test::HintRecorder a(registry);
    auto b = std::make_unique<test::HintRecorder>(registry);
    EXPECT_EQ(registry.size(), 2u);
    registry.broadcast(Hint::TestsChanged);
    // Destroying b removes it from the registry, so the second broadcast reaches only a.
    b.reset();
    EXPECT_EQ(registry.size(), 1u);
    registry.broadcast(Hint::RigRecordChanged);
    EXPECT_EQ(a.hints, (std::vector<Hint>{Hint::TestsChanged, Hint::RigRecordChanged}));
    EXPECT_THROW(registry.broadcast(Hint::Repaint), std::invalid_argument);
    EXPECT_EQ(static_cast<int>(Hint::CurrentTestChanged), 7);
    EXPECT_EQ(static_cast<int>(Hint::RigRecordChanged), 12);
}
