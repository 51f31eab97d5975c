// The command catalogue's invariants, and that the engine's block factory and
// block map make each code's block from it.
#include <set>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/processing/commands/corBlockFactory.h"
#include "engine/processing/commands/corBlockUnknown.h"
#include "engine/processing/testing/BlockEngine.h"

namespace {

using corCommandCatalogue::kCommands;

std::string Name(std::u16string_view code) { return utlBstring(code).ToUtf8(); }

TEST(corCommandCatalogue, EachCodeIsTwoUpperCaseLettersOnceAndFoundAtItsRow) {
  std::set<std::u16string_view> codes;
  for (const corCommandInfo& command : kCommands) {
    EXPECT_GE(corCommandCatalogue::PairIndex(command.code), 0) << Name(command.code);
    EXPECT_TRUE(codes.insert(command.code).second) << "twice: " << Name(command.code);
    EXPECT_EQ(corCommandCatalogue::Find(command.code), &command) << Name(command.code);
    EXPECT_FALSE(command.description.empty()) << Name(command.code);
  }
}

TEST(corCommandCatalogue, CodesOutsideItAreFoundNowhere) {
  for (std::u16string_view code : {u"XX", u"ps", u"Ps", u"P", u"PSX", u"", u"P1", u"[A"}) {
    EXPECT_EQ(corCommandCatalogue::Find(code), nullptr) << Name(code);
    EXPECT_FALSE(corCommandCatalogue::Has(code, 0xFF)) << Name(code);
  }
}

TEST(corCommandCatalogue, EveryCycleHasItsOwnCldataNumberAndNameAndNothingElseHasOne) {
  std::set<std::int32_t> numbers;
  std::set<std::u16string_view> names;
  for (const corCommandInfo& command : kCommands) {
    const std::string code = Name(command.code);
    if (!command.Has(corCommandTrait::kCycle)) {
      EXPECT_EQ(command.cycleNumber, 0) << code;
      EXPECT_TRUE(command.cycleName.empty()) << code;
      continue;
    }
    EXPECT_GT(command.cycleNumber, 0) << code;
    EXPECT_FALSE(command.cycleName.empty()) << code;
    EXPECT_TRUE(numbers.insert(command.cycleNumber).second) << "number twice: " << code;
    EXPECT_TRUE(names.insert(command.cycleName).second) << "name twice: " << code;
    EXPECT_EQ(corCommandCatalogue::FindCycle(command.cycleNumber), &command) << code;
    EXPECT_EQ(command.block, corBlockKind::kCycle) << code;
  }
  EXPECT_EQ(corCommandCatalogue::FindCycle(0), nullptr);
  EXPECT_EQ(corCommandCatalogue::FindCycle(-1), nullptr);
}

// Traits that only make sense together.
TEST(corCommandCatalogue, TraitsAgreeWithEachOther) {
  using namespace corCommandTrait;
  for (const corCommandInfo& command : kCommands) {
    const std::string code = Name(command.code);
    // A cycle drills: it positions the transformer; its late parameters
    // reach it only while the stream writer holds it; the reduced model has
    // no cycles.
    if (command.Has(kCycle)) {
      EXPECT_TRUE(command.Has(kMoves)) << code;
      EXPECT_TRUE(command.Has(kHeldByStreamWriter)) << code;
      EXPECT_TRUE(command.Has(kLeftOutOfReducedModel)) << code;
    }
    // A start section's opener is the target of later parameters, and the
    // scans of the reduced model need it.
    if (command.Has(kOpensStartSection)) {
      EXPECT_TRUE(command.Has(kHeldByStreamWriter)) << code;
      EXPECT_FALSE(command.Has(kEndsStartSection)) << code;
      EXPECT_FALSE(command.Has(kLeftOutOfReducedModel)) << code;
    }
    // What ends a start section is not held back.
    if (command.Has(kEndsStartSection)) {
      EXPECT_FALSE(command.Has(kHeldByStreamWriter)) << code;
    }
  }
}

TEST(corCommandCatalogue, TheFactoryMakesABlockOfEveryKind) {
  for (int kind = 0; kind < static_cast<int>(corBlockKind::kCount); ++kind)
    EXPECT_NE(corBlockFactory::Maker(static_cast<corBlockKind>(kind)), nullptr) << "kind " << kind;
  EXPECT_EQ(corBlockFactory::Maker(corBlockKind::kCount), nullptr);
}

// Each standard block is of the class of its row's kind: of a class of its
// own exactly where the row names one.
TEST(corCommandCatalogue, TheBlockMapMakesEachCodesBlockOfItsKind) {
  qvtest::BlockEngine e;
  const corBlockLinks links{&e.registers, &e.formats, e.blocks.GetWPTransform().get(), &e.shared, &e.output};
  std::set<corBlockKind> used;
  for (const corCommandInfo& command : kCommands) {
    const std::string code = Name(command.code);
    used.insert(command.block);
    const utlSmartPtr<corBlockBase> made = corBlockFactory::Maker(command.block)(links);
    ASSERT_TRUE(made) << code;
    const corBlockBase& fresh = *made;
    ASSERT_EQ(e.blocks.count(command.code), 1u) << code;
    const corBlockBase& block = *e.blocks.Find(command.code);
    EXPECT_EQ(typeid(block), typeid(fresh)) << code;
    EXPECT_EQ(typeid(block) == typeid(corBlockUnknown), command.block == corBlockKind::kPlain) << code;
  }
  // A kind no code has is a block class nobody can reach.
  EXPECT_EQ(used.size(), static_cast<std::size_t>(corBlockKind::kCount)) << "a block kind without a code";
}

}  // namespace
