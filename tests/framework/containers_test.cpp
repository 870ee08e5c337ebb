/*
 * Pins down what code holding the byte buffer, the string or the owning pointer list may rely on:
 * when storage stays where it is, what becomes of text copied from the string itself, and in which
 * order owned objects are deleted.
 */
#include "framework/Containers.h"

#include <gtest/gtest.h>

#include <string>

TEST(HeapBuf, ShrinkingKeepsTheStorageAndGrowingBackDoesNotMove) {
  HeapBuf buf(128);
  ASSERT_TRUE(buf.Resize(1000));
  const uint8_t* storage = buf.Get();
  const int capacity = buf.GetCapacity();
  EXPECT_GE(capacity, 1000);
  EXPECT_EQ(capacity % 128, 0) << "capacity grows in steps of the granularity";
  ASSERT_TRUE(buf.Resize(3));
  EXPECT_EQ(buf.GetSize(), 3);
  ASSERT_TRUE(buf.Resize(capacity));
  EXPECT_EQ(buf.Get(), storage) << "resizing within the capacity must not reallocate";
  EXPECT_FALSE(buf.Resize(-1));
  EXPECT_EQ(buf.GetSize(), capacity) << "a refused resize keeps the size";
}

TEST(FastString, SetAppendAndCutCopies) {
  FastString text;
  EXPECT_STREQ(text.Get(), "") << "an empty string is never null";
  text.Set("frequency", 4);
  EXPECT_STREQ(text.Get(), "freq");
  text.Append(" response", 5);
  EXPECT_STREQ(text.Get(), "freq resp");
  // The 4 characters kept by Set plus 5 from Append, its leading space included.
  EXPECT_EQ(text.GetLength(), 9);
  // From its own storage: the copy must survive the move.
  text.Set(text.Get() + 5);
  EXPECT_STREQ(text.Get(), "resp");
  text.Append(text.Get());
  EXPECT_STREQ(text.Get(), "respresp");
  text.Set(nullptr);
  EXPECT_EQ(text.GetLength(), 0);
  const std::string big(5000, 'z');
  text.Set(big.c_str());
  EXPECT_EQ(text.Get(), big);
}

TEST(OwnedPtrList, DeletesItsObjectsLastFirst) {
  // Static because the destructor of a local class cannot use the function's automatic variables.
  static std::string order;
  struct Item {
    char mName;
    ~Item() { order += mName; }
  };
  // The string outlives the test, so a repeated run in one process would otherwise start with the
  // previous letters.
  order.clear();
  {
    OwnedPtrList<Item> list;
    list.Add(new Item{'a'});
    list.Add(new Item{'b'});
    list.Add(new Item{'c'});
    EXPECT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list.Get(1)->mName, 'b');
    EXPECT_EQ(list.Get(3), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
  }
  EXPECT_EQ(order, "cba");
}
