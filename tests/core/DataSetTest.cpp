/*
 * Checks a name-to-value store in three ways: typed set and get, copying of whole sets, and
 * generic holders passed by pointer. Each test builds its own sets, so they can run in any order.
 * A typed read fills a variable of the caller, and the returned flag tells whether it did.
 */
#include "host/core/BooleanProperty.h"
#include "host/core/DataSet.h"
#include "host/core/PropertyTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace zvr {
namespace {

TEST(DataSet, StoresTypedCopies) {
  DataSet set;
  std::string text = "first";
  set.set("text", text);
  // Changing the source after the call shows that the set holds its own value.
  text = "changed";
  set.set("count", 3u);
  set.set("direction", -2);
  set.set("literal", "text");
  std::string readText;
  unsigned int count = 0;
  int direction = 0;
  EXPECT_TRUE(set.get("text", readText));
  EXPECT_EQ(readText, "first");
  EXPECT_TRUE(set.get("count", count));
  EXPECT_EQ(count, 3u);
  EXPECT_TRUE(set.get("direction", direction));
  EXPECT_EQ(direction, -2);
  // A value of another type, or a missing name, leaves the variable alone.
  int wrong = 99;
  EXPECT_FALSE(set.get("count", wrong));
  EXPECT_FALSE(set.get("missing", wrong));
  EXPECT_EQ(wrong, 99);
  // These are mangled type codes of the Itanium C++ ABI (j is unsigned int, i is int), so the
  // expected texts depend on the compiler.
  EXPECT_EQ(set.getTypeName("count"), "j");
  EXPECT_EQ(set.getTypeName("direction"), "i");
  EXPECT_TRUE(set.get("literal", readText));
  EXPECT_EQ(readText, "text");
  EXPECT_EQ(set.names(), (std::vector<std::string>{"text", "count", "direction", "literal"}));

  set.set("count", 4u); // replaces, keeps the place
  EXPECT_EQ(set.size(), 4u);
  EXPECT_EQ(set.names()[1], "count");
  set.remove("text");
  EXPECT_FALSE(set.exist("text"));
  EXPECT_EQ(set.size(), 3u);
}

TEST(DataSet, CopiesAreDeep) {
  DataSet original;
  original.set("coord", Coord(1, 2, 3));
  DataSet copy(original);
  original.set("coord", Coord(9, 9, 9));
  Coord read;
  ASSERT_TRUE(copy.get("coord", read));
  EXPECT_EQ(read, Coord(1, 2, 3));
  DataSet assigned;
  assigned.set("other", 1);
  // Assignment replaces the content instead of merging: "other" goes, and coord reads (9, 9, 9)
  // since original was changed after the first copy.
  assigned = original;
  EXPECT_FALSE(assigned.exist("other"));
  ASSERT_TRUE(assigned.get("coord", read));
  EXPECT_EQ(read, Coord(9, 9, 9));
}

TEST(DataSet, GenericDataHoldersAreClones) {
  BooleanProperty* property = nullptr;
  BooleanProperty flags(nullptr);
  property = &flags;
  TypedData<BooleanProperty*> data(new BooleanProperty*(property));
  EXPECT_EQ(data.getTypeName(), "PN3zvr15BooleanPropertyE");
  DataSet set;
  set.setData("startingnodes", &data);
  // The caller owns the holder that getData returns, hence the unique_ptr.
  std::unique_ptr<DataType> back(set.getData("startingnodes"));
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back.get(), &data);
  // The holder's value points to the stored pointer, hence the double-pointer cast. Only the
  // holder is cloned: both lead to the same flags object.
  EXPECT_EQ(*static_cast<BooleanProperty**>(back->value), &flags);
  EXPECT_EQ(set.getData("missing"), nullptr);
  // A null holder removes the entry.
  set.setData("startingnodes", nullptr);
  EXPECT_FALSE(set.exist("startingnodes"));
  std::vector<std::string> names;
  set.set("a", 1);
  for (const std::string& name : iterate(set.getNames())) names.push_back(name);
  EXPECT_EQ(names, std::vector<std::string>{"a"});
}

} // namespace
} // namespace zvr
