/*
 * Checks how a parameter moves between its plain value, its normalized 0..1 form, its display text
 * and its bytes in a state chunk. The tests build parameters directly, with no plug-in around
 * them, and share no objects, so they can run in any order. Bad input is handled in two ways: a
 * value given to ToNormalized or read from a chunk is clamped or refused through the result, while
 * a normalized argument outside 0..1 or a bad constructor constant stops the process, which the
 * death tests observe in a child process.
 */
#include "framework/IParam.h"

#include "framework/IStructs.h"
#include "tests/framework/TestPlug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The std::string return type copies the characters before buf goes out of scope, so callers can
// compare and keep the result. The 32 bytes leave room beyond the 15-character limit on display
// text, so a cut seen through this helper comes from the parameter and not from the buffer.
std::string Text(IParam& param) {
  char buf[32];
  return param.GetDisplayText(buf, sizeof buf);
}

} // namespace

// The plus sign depends on the range and not just on the value: 3 is "+3.0" in -12..12 but "3.0"
// in 0..10. The sign is decided after rounding, so -0.04 at one decimal is "0.0" with neither a
// minus nor a plus. The last case swaps the limits to show that an inverted range still counts as
// crossing zero.
TEST(DoubleParam, DisplayTextSignsOnlyRangesThatCrossZero) {
  struct Case {
    double minVal, maxVal, value;
    const char* text;
  } cases[] = {
      {-12, 12, 3, "+3.0"},  {-12, 12, 0, "0.0"}, {-12, 12, -0.04, "0.0"}, {-12, 12, 0.04, "0.0"},
      {-12, 12, -3, "-3.0"}, {0, 10, 3, "3.0"},   {-10, -1, -3, "-3.0"},   {12, -12, 3, "+3.0"},
  };
  for (const Case& c : cases) {
    IDoubleParam param("gain", 1, "dB", c.value, c.minVal, c.maxVal);
    EXPECT_EQ(Text(param), c.text) << "value " << c.value << " in " << c.minVal << ".." << c.maxVal;
  }
}

TEST(DoubleParam, DisplayTextForFormatsTheNormalizedValueAndCutsToTheBuffer) {
  // At two decimals the maximum would be "20000.00", eight characters. The 8-byte buffer has to
  // hold the terminator too, so the last digit is dropped.
  IDoubleParam param("freq", 2, "Hz", 1000, 20, 20000);
  char buf[8];
  EXPECT_STREQ(param.GetDisplayTextFor(buf, sizeof buf, 1.0), "20000.0") << "cut to 7 characters";
  EXPECT_STREQ(param.GetDisplayTextFor(buf, sizeof buf, 0.0), "20.00");
  buf[0] = 'x';
  param.GetDisplayTextFor(buf, 0, 0.5);
  EXPECT_EQ(buf[0], 'x') << "a buffer size of 0 must not be written";
  EXPECT_STREQ(param.GetLabel(), "Hz");

  // 1e20 has 21 digits and would fit in the 32 bytes that Text offers, so the cut to 15 characters
  // here is the parameter's own limit.
  IDoubleParam huge("huge", 2, "", 1e20, 0, 1e21);
  EXPECT_EQ(Text(huge), "100000000000000") << "display text is at most 15 characters";
}

TEST(DoubleParam, LinearMappingClampsToNormalizedRange) {
  IDoubleParam param("freq", 0, "Hz", 1000, 20, 20000);
  EXPECT_EQ(param.ToNormalized(10), 0.0);
  EXPECT_EQ(param.ToNormalized(30000), 1.0);
  EXPECT_EQ(param.ToNormalized(std::numeric_limits<double>::quiet_NaN()), 0.0)
      << "a value that is not a number must map to 0";
  // Halfway along the range: 20 + 0.5 * (20000 - 20) = 10010.
  EXPECT_EQ(param.FromNormalized(0.5), 10010.0);

  // With the minimum above the maximum the same formula runs downwards: 1 + 0.25 * (0 - 1) = 0.75.
  // Setting and reading back 0.25 shows that the inverse mapping copes with the negative span as
  // well.
  IDoubleParam inverted("inv", 2, "", 0.5, 1, 0);
  EXPECT_EQ(inverted.FromNormalized(0.25), 0.75);
  inverted.SetNormalized(0.25);
  EXPECT_EQ(inverted.Value(), 0.75);
  EXPECT_EQ(inverted.GetNormalized(), 0.25);
}

// Shapes of both signs are tried because the sign decides which way the curve bends. The lower end
// must be hit exactly, while the upper end and the points between go through floating-point curve
// arithmetic and get a small tolerance.
TEST(DoubleExpParam, MappingRoundTripsOverTheRange) {
  for (double shape : {-3.0, 0.5, 4.0}) {
    IDoubleExpParam param("freq", 1, "Hz", shape, 1000, 20, 20000);
    EXPECT_EQ(param.ToNormalized(10), 0.0) << "shape " << shape;
    EXPECT_EQ(param.FromNormalized(0.0), 20.0) << "shape " << shape;
    EXPECT_NEAR(param.FromNormalized(1.0), 20000.0, 1e-9) << "shape " << shape;
    // Twenty-one points in steps of 0.05, both ends included.
    for (int i = 0; i <= 20; ++i) {
      const double n = i / 20.0;
      EXPECT_NEAR(param.ToNormalized(param.FromNormalized(n)), n, 1e-12)
          << "shape " << shape << ", normalized " << n;
    }
  }
  IDoubleExpParam param("freq", 1, "Hz", 4.0, 1000, 20, 20000);
  EXPECT_LT(param.FromNormalized(0.5), 10010.0) << "a positive shape bends towards the minimum";
  param.SetNormalized(0.5);
  EXPECT_EQ(param.Value(), param.FromNormalized(0.5));
  char buf[16];
  EXPECT_STREQ(param.GetDisplayTextFor(buf, sizeof buf, 0.0), "20.0");
}

TEST(BoolParam, SwitchesAtOneHalfAndMatchesItsTexts) {
  // The texts are stored in capitals while the matches below use "on" and "Off", so matching has
  // to ignore case.
  IBoolParam param("on", false, "OFF", "ON");
  param.SetNormalized(0.5);
  EXPECT_TRUE(param.Bool()) << "0.5 must switch on";
  EXPECT_EQ(param.GetNormalized(), 1.0);
  param.SetNormalized(0.4999);
  EXPECT_FALSE(param.Bool()) << "below 0.5 must switch off";
  EXPECT_EQ(param.ToNormalized(0.7), 1.0);
  EXPECT_EQ(param.FromNormalized(0.2), 0.0);

  double n = -1.0;
  EXPECT_TRUE(param.MatchDisplayText("on", &n));
  EXPECT_EQ(n, 1.0);
  EXPECT_TRUE(param.MatchDisplayText("Off", &n));
  EXPECT_EQ(n, 0.0);
  // Back to a value no match can produce, so that a write by the failed match would show.
  n = -1.0;
  EXPECT_FALSE(param.MatchDisplayText("maybe", &n));
  EXPECT_EQ(n, -1.0) << "a failed match must leave the output alone";

  param.Set(false);
  // Room for one character and the terminator, so "OFF" becomes "O".
  char buf[2];
  EXPECT_STREQ(param.GetDisplayText(buf, sizeof buf), "O");
  char wide[8];
  EXPECT_STREQ(param.GetDisplayTextFor(wide, sizeof wide, 0.75), "ON");
  EXPECT_EQ(param.CountDisplayTexts(), 2);

  // Null texts select the built-in "On" and "Off" rather than leaving the display empty.
  IBoolParam plain("plain", true, nullptr, nullptr);
  EXPECT_EQ(Text(plain), "On");
  plain.Set(false);
  EXPECT_EQ(Text(plain), "Off");
}

// The key is the normalized value scaled by 2^32, so 0.5 gives 0x80000000 and 0.25 gives
// 0x40000000. For 1.0 that product would be 2^32, which does not fit in 32 bits, so it takes the
// highest key, 0xFFFFFFFF. The key is a signed integer: the casts show its bit pattern, and -1 is
// the same key as 0xFFFFFFFF.
TEST(ToIntKey, KeysTheTopMantissaBitsAndInverts) {
  EXPECT_EQ(uint32_t(ToIntKey(1.0)), 0xFFFFFFFFu);
  EXPECT_EQ(ToIntKey(0.0), 0);
  EXPECT_EQ(uint32_t(ToIntKey(0.5)), 0x80000000u);
  EXPECT_EQ(uint32_t(ToIntKey(0.25)), 0x40000000u);
  EXPECT_EQ(ToIntKey(1.0 - 0x1p-52), -1) << "rounding up next to 1 must give 1's key";
  EXPECT_EQ(uint32_t(ToIntKey(1.0 - 0x1p-31)), 0xFFFFFFFEu);
  for (double n : {0.0, 0.125, 0.5, 0.75, 1.0})
    EXPECT_EQ(FromIntKey(ToIntKey(n)), n) << "key of " << n << " must give it back";
}

TEST(DisplayTextTable, FixedTextsAreFoundAndMatchedByKey) {
  IDoubleParam param("mode", 0, "", 0, 0, 4);
  DisplayTextTable* texts = param.GetDisplayTexts();
  // Inserted out of order: the table must keep itself sorted for its binary search.
  ASSERT_TRUE(texts->Set(ToIntKey(1.0), "max"));
  ASSERT_TRUE(texts->Set(ToIntKey(0.5), "half"));
  ASSERT_TRUE(texts->Set(ToIntKey(0.0), "none"));
  ASSERT_TRUE(texts->Set(ToIntKey(0.25), "quarter"));
  EXPECT_EQ(param.CountDisplayTexts(), 4);
  // Signed order differs from the order of the normalized values, because keys from 0.5 upwards
  // have the top bit set and are negative. The four entries therefore end up as half, max, none,
  // quarter. Sorting them by normalized value would break the search.
  for (int i = 1; i < texts->GetSize(); ++i)
    EXPECT_LT(texts->GetKey(i - 1), texts->GetKey(i)) << "entries must ascend by signed key";

  char buf[16];
  EXPECT_STREQ(param.GetDisplayTextFor(buf, sizeof buf, 0.25), "quarter");
  EXPECT_STREQ(param.GetDisplayTextFor(buf, sizeof buf, 1.0), "max");
  EXPECT_STREQ(param.GetDisplayTextFor(buf, sizeof buf, 0.75), "3") << "no text: the number";
  EXPECT_STREQ(param.GetDisplayText(buf, sizeof buf), "none");

  double n = -1.0;
  EXPECT_TRUE(param.MatchDisplayText("HALF", &n));
  EXPECT_EQ(n, 0.5);
  EXPECT_TRUE(param.MatchDisplayText("Max", &n));
  EXPECT_EQ(n, 1.0);
  // The number 2 is the value at 0.5, but matching looks at the fixed texts alone and does not
  // parse numbers.
  EXPECT_FALSE(param.MatchDisplayText("2", &n));
}

TEST(ParamChunk, ValuesRoundTripAndShortReadsChangeNothing) {
  StateChunk chunk;
  // One byte for the boolean and eight for the double, with nothing to spare, so a read that
  // starts too late runs past the end.
  ASSERT_TRUE(chunk.Resize(9));
  IBoolParam on("on", true);
  // One third has no exact binary form, so the equality checks below hold only if the bits come
  // back untouched.
  const double odd = 1.0 / 3.0;
  IDoubleParam value("v", 2, "", 0.0, -1.0, 1.0);
  value.Set(odd);
  ASSERT_TRUE(on.Serialize(&chunk));
  ASSERT_TRUE(value.Serialize(&chunk));
  EXPECT_EQ(chunk.GetCursor(), 9);
  EXPECT_EQ(chunk.GetData()[0], 1) << "a boolean that is on is the byte 1";
  EXPECT_EQ(std::memcmp(chunk.GetData() + 1, &odd, 8), 0) << "a double is its own 8 bytes";

  IBoolParam onBack("on", false);
  IDoubleParam valueBack("v", 2, "", 0.0, -1.0, 1.0);
  // Unserialize takes a start position and returns the one after the value, which is where the
  // next parameter begins: 0 gives 1, and 1 gives 9.
  EXPECT_EQ(onBack.Unserialize(&chunk, 0), 1);
  EXPECT_TRUE(onBack.Bool());
  EXPECT_EQ(valueBack.Unserialize(&chunk, 1), 9);
  EXPECT_EQ(valueBack.Value(), odd);

  struct Case {
    IParam* param;
    int pos;
  } refused[] = {{&onBack, -1}, {&onBack, 9}, {&valueBack, -1}, {&valueBack, 2}, {&valueBack, 9}};
  // Both values now differ from the stored ones, true and one third, so a refused read that still
  // wrote something would show. Position 2 is the closest miss for the double: 2 + 8 = 10 is past
  // the 9 bytes.
  onBack.Set(false);
  valueBack.Set(0.5);
  for (const Case& c : refused) {
    EXPECT_EQ(c.param->Unserialize(&chunk, c.pos), -1) << c.param->GetName() << " at " << c.pos;
  }
  EXPECT_FALSE(onBack.Bool()) << "a refused read must leave the value";
  EXPECT_EQ(valueBack.Value(), 0.5) << "a refused read must leave the value";
  EXPECT_EQ(on.SerializedSize(), 1);
  EXPECT_EQ(value.SerializedSize(), 8);
}

// A finite number outside the range is clamped to the nearer limit and counts as read, so the
// result is the next position, 8. NaN and the infinities give -1 and leave the initial 0.5 in
// place.
TEST(ParamChunk, ContinuousValueFromADamagedChunkIsBroughtIntoRangeOrRefused) {
  struct Case {
    double stored;
    int result;
    double value;
  } cases[] = {
      {50.0, 8, 1.0},
      {-50.0, 8, -1.0},
      {0.25, 8, 0.25},
      {std::numeric_limits<double>::quiet_NaN(), -1, 0.5},
      {std::numeric_limits<double>::infinity(), -1, 0.5},
      {-std::numeric_limits<double>::infinity(), -1, 0.5},
  };
  for (const Case& c : cases) {
    StateChunk chunk;
    ASSERT_TRUE(chunk.Resize(8));
    chunk.Put(&c.stored);
    IDoubleParam param("v", 1, "", 0.5, -1.0, 1.0);
    EXPECT_EQ(param.Unserialize(&chunk, 0), c.result) << "stored " << c.stored;
    EXPECT_EQ(param.Value(), c.value) << "stored " << c.stored;
  }
}

// The second argument of AssertionMessage is the function the message must name, so these cases
// also fix where each check is made: the range check in AssertValue and the shape check in
// SetShape.
TEST(ParamDeathTest, ConstructorsRefuseBadConstants) {
  EXPECT_DEATH(IDoubleParam("a", 1, "", 1, 1, 1),
               AssertionMessage("minVal != maxVal", "IDoubleParam"));
  EXPECT_DEATH(IDoubleParam("a", 1, "", 11, 0, 10),
               AssertionMessage("value >= minVal && value <= maxVal", "AssertValue"));
  EXPECT_DEATH(IDoubleParam("a", -1, "", 1, 0, 10),
               AssertionMessage("displayPrecision >= 0", "IDoubleParam"));
  EXPECT_DEATH(IDoubleExpParam("a", 1, "", 0.0, 100, 20, 20000),
               AssertionMessage("shape != 0.0", "SetShape"));
}

TEST(ParamDeathTest, NormalizedValuesOutsideTheUnitRangeStop) {
  const char* text = "normalizedValue >= 0.0 && normalizedValue <= 1.0";
  IDoubleParam linear("a", 1, "", 1, 0, 10);
  IDoubleExpParam exponential("b", 1, "", 2.0, 100, 20, 20000);
  char buf[16];
  EXPECT_DEATH(linear.FromNormalized(1.5), AssertionMessage(text, "FromNormalized"));
  // SetNormalized has no check of its own in the expected message: it goes through FromNormalized,
  // which stops.
  EXPECT_DEATH(linear.SetNormalized(-0.1), AssertionMessage(text, "FromNormalized"));
  EXPECT_DEATH(linear.GetDisplayTextFor(buf, sizeof buf, 2.0),
               AssertionMessage(text, "GetDisplayTextFor"));
  // NaN fails both comparisons in the condition, so it stops here, unlike in ToNormalized, where
  // it maps to 0.
  EXPECT_DEATH(exponential.FromNormalized(std::nan("")), AssertionMessage(text, "FromNormalized"));
  EXPECT_DEATH(ToIntKey(1.01), AssertionMessage(text, "ToIntKey"));
}

TEST(ParamConstruction, NullTextsLeaveNamesEmptyAndFlagsClear) {
  IDoubleParam param(nullptr, 3, nullptr, 0.0, -1.0, 1.0);
  EXPECT_STREQ(param.GetName(), "");
  EXPECT_STREQ(param.GetLabel(), "");
  EXPECT_EQ(param.Kind(), kTypeDouble);
  EXPECT_EQ(param.GetDisplayPrecision(), 3);
  EXPECT_FALSE(param.IsGlobal());
  IBoolParam boolean("b", true);
  EXPECT_EQ(boolean.Kind(), kTypeBool);
  EXPECT_STREQ(boolean.GetName(), "b");
}
