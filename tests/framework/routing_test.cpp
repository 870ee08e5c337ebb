/*
 * Checks which memory a plug-in's channels read and write for a given set of connections, block
 * size and host buffers. A typical test sets the block size, attaches input and output buffers,
 * processes one block and then compares both the samples and the pointers that the plug-in was
 * handed. The 64-bit path passes the plug-in's own pointer lists to ProcessDoubleReplacing, while
 * the 32-bit path goes through ProcessBuffersFloat, which converts on the way in and out.
 * Attaching comes after SetBlockSize because the frame count is checked against that size.
 * Channels without a host buffer fall back to scratch memory.
 */
#include "framework/IAudioPlugin.h"

#include "tests/framework/TestPlug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Host-side buffers of one block: channel c, sample s holds Sample(c, s).
template <typename T> struct HostBuffers {
  // mPtrs holds addresses inside the inner vectors of mData, so those vectors must not be resized
  // later, and a copied object would still point at the samples of its source.
  HostBuffers(int nChannels, int nFrames, T fill)
      : mData(nChannels, std::vector<T>(size_t(nFrames), fill)) {
    for (auto& channel : mData)
      mPtrs.push_back(channel.data());
  }
  void FillSignal() {
    for (size_t c = 0; c < mData.size(); ++c)
      for (size_t s = 0; s < mData[c].size(); ++s)
        mData[c][s] = Sample(int(c), int(s));
  }
  // Every term is a multiple of 1/64, so for the small indices used here the value is exact in
  // float as well as double, and tests may compare with ==. Sample(1, 3) is 0.5 + 0.046875 =
  // 0.546875.
  static T Sample(int c, int s) { return T(0.25 * (c + 1) + 0.015625 * s); }

  std::vector<std::vector<T>> mData;
  std::vector<T*> mPtrs;
};

// Records what ProcessDoubleReplacing is handed, then runs the base pass-through.
class RoutingPlug : public TestPlug {
public:
  // All channels start connected, so a test that says nothing about connections has host buffers
  // assigned from channel 0 upwards.
  explicit RoutingPlug(const char* channelIO) : TestPlug(channelIO) {
    SetInputConnections(0, NInChannels(), true);
    SetOutputConnections(0, NOutChannels(), true);
  }
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override {
    // Copies the pointers, not the samples, and keeps those of the latest call. Reading through
    // them after the call shows what the buffer holds by then.
    mInputs.assign(inputs, inputs + NInChannels());
    mOutputs.assign(outputs, outputs + NOutChannels());
    if (mWrite) {
      for (int c = 0; c < NOutChannels(); ++c)
        for (int s = 0; s < nFrames; ++s)
          outputs[c][s] = mWrite(c, s);
    } else {
      IAudioPlugin::ProcessDoubleReplacing(inputs, outputs, nFrames);
    }
  }
  std::vector<double*> mInputs, mOutputs;
  // When set, it generates the output in place of the pass-through. Being a plain function
  // pointer, it takes a lambda only if that captures nothing.
  double (*mWrite)(int c, int s) = nullptr;
};

} // namespace

TEST(Routing, SetBlockSizeSizesAndSilencesEveryScratch) {
  RoutingPlug plug("1-1 2-2");
  EXPECT_EQ(plug.SetBlockSize(0), 0);
  EXPECT_EQ(plug.GetBlockSize(), 0);
  // Disconnecting while the block size is 0 makes the slots refer to scratch that has no storage
  // yet, hence the null pointer below.
  plug.SetInputConnections(0, 2, false);
  EXPECT_EQ(plug.GetInputPointers()[0], nullptr) << "an empty scratch gives a null slot";

  // The connections are not set again here, so SetBlockSize itself has to renew the pointers of
  // the channels that were disconnected earlier.
  EXPECT_EQ(plug.SetBlockSize(64), 64);
  EXPECT_EQ(plug.GetBlockSize(), 64);
  for (int c = 0; c < 2; ++c) {
    const double* scratch = plug.GetInputPointers()[c];
    ASSERT_NE(scratch, nullptr) << "an unconnected input must point at its scratch";
    for (int s = 0; s < 64; ++s)
      ASSERT_EQ(scratch[s], 0.0) << "input scratch " << c << " must be silent";
  }
}

TEST(RoutingDeathTest, NegativeSizesStop) {
  RoutingPlug plug("2-2");
  EXPECT_DEATH(plug.SetBlockSize(-1), AssertionMessage("blockSize >= 0", "SetBlockSize"));
  // The qualified call skips the override in RoutingPlug, which would read the null pointer lists
  // before the base could check nFrames.
  EXPECT_DEATH(plug.IAudioPlugin::ProcessDoubleReplacing(nullptr, nullptr, -1),
               AssertionMessage("nFrames >= 0", "ProcessDoubleReplacing"));
}

TEST(Routing, PassThroughCopiesSharedChannelsAndZeroesTheRest) {
  struct Case {
    const char* channelIO;
    // With "1-2", output 0 repeats input 0 and output 1 becomes zero; with "2-1" the second input
    // goes nowhere; with "0-2" both outputs become zero.
    int nIn, nOut;
  } cases[] = {{"2-2", 2, 2}, {"1-2", 1, 2}, {"2-1", 2, 1}, {"0-2", 0, 2}};
  const int nFrames = 7;
  for (const Case& c : cases) {
    RoutingPlug plug(c.channelIO);
    plug.SetBlockSize(16);
    // Outputs start at 9.0, so a channel that is merely skipped instead of zeroed fails the
    // comparison.
    HostBuffers<double> in(c.nIn, nFrames, 0.0), out(c.nOut, nFrames, 9.0);
    in.FillSignal();
    plug.AttachInputBuffers(0, c.nIn, in.mPtrs.data(), c.nIn, nFrames);
    plug.AttachOutputBuffers(0, c.nOut, out.mPtrs.data(), c.nOut);
    plug.ProcessDoubleReplacing(plug.GetInputPointers(), plug.GetOutputPointers(), nFrames);
    for (int ch = 0; ch < c.nOut; ++ch) {
      for (int s = 0; s < nFrames; ++s) {
        const double expected = ch < c.nIn ? HostBuffers<double>::Sample(ch, s) : 0.0;
        ASSERT_EQ(out.mData[ch][s], expected)
            << c.channelIO << ": output " << ch << " sample " << s;
      }
    }
  }
}

TEST(Routing, DoublePathHandsTheHostBuffersOverAndWorksInPlace) {
  RoutingPlug plug("2-2");
  plug.SetBlockSize(8);
  HostBuffers<double> io(2, 8, 0.0);
  io.FillSignal();
  plug.AttachInputBuffers(0, 2, io.mPtrs.data(), 2, 8);
  // Input and output share the same memory. Clearing the outputs before copying would therefore
  // destroy the signal.
  plug.AttachOutputBuffers(0, 2, io.mPtrs.data(), 2);
  plug.ProcessDoubleReplacing(plug.GetInputPointers(), plug.GetOutputPointers(), 8);
  EXPECT_EQ(plug.mOutputs, io.mPtrs) << "the plug-in must write straight into host memory";
  EXPECT_EQ(plug.mInputs, io.mPtrs);
  for (int c = 0; c < 2; ++c)
    for (int s = 0; s < 8; ++s)
      ASSERT_EQ(io.mData[c][s], HostBuffers<double>::Sample(c, s)) << "in place, channel " << c;
}

TEST(Routing, FloatPathConvertsEveryFrameBothWays) {
  RoutingPlug plug("2-2");
  plug.SetBlockSize(16);
  const int nFrames = 5;
  // The buffers hold 16 frames although 5 are processed, so index 5 exists and must still carry
  // the -7.0 fill afterwards.
  HostBuffers<float> in(2, 16, 0.0f), out(2, 16, -7.0f);
  in.FillSignal();
  plug.AttachInputBuffers(0, 2, in.mPtrs.data(), 2, nFrames);
  plug.AttachOutputBuffers(0, 2, out.mPtrs.data(), 2);
  plug.ProcessBuffersFloat(nFrames);
  for (int c = 0; c < 2; ++c) {
    EXPECT_NE(plug.mOutputs[c], nullptr);
    for (int s = 0; s < nFrames; ++s)
      ASSERT_EQ(out.mData[c][s], HostBuffers<float>::Sample(c, s))
          << "channel " << c << " sample " << s;
    EXPECT_EQ(out.mData[c][nFrames], -7.0f) << "nothing may be written past nFrames";
  }
}

TEST(Routing, FloatOutputIsNeverSubnormal) {
  RoutingPlug plug("0-2");
  plug.SetBlockSize(4);
  plug.mWrite = [](int c, int s) {
    // 1e-40 and -1e-42 lie below the smallest normal float, about 1.18e-38, but would survive a
    // plain cast as subnormals. 1e-310 is already subnormal as a double. 0.5 proves that ordinary
    // values pass, and channel 1 repeats the set with opposite signs.
    const double values[4] = {1e-40, -1e-42, 1e-310, 0.5};
    return c == 0 ? values[s] : -values[s];
  };
  HostBuffers<float> out(2, 4, 1.0f);
  plug.AttachOutputBuffers(0, 2, out.mPtrs.data(), 2);
  plug.ProcessBuffersFloat(4);
  for (int c = 0; c < 2; ++c) {
    for (int s = 0; s < 3; ++s)
      EXPECT_EQ(std::fpclassify(out.mData[c][s]), FP_ZERO) << "channel " << c << " sample " << s;
    EXPECT_EQ(out.mData[c][3], c == 0 ? 0.5f : -0.5f);
  }
}

TEST(Routing, MissingHostChannelsReadSilenceAndWriteNowhere) {
  const int nFrames = 6;
  for (bool floatPath : {false, true}) {
    RoutingPlug plug("2-2");
    plug.SetBlockSize(8);
    // Leave the scratch dirty first: silence must be made for the block, not assumed.
    HostBuffers<float> loud(2, 8, 3.0f), sink(2, 8, 0.0f);
    plug.AttachInputBuffers(0, 2, loud.mPtrs.data(), 2, 8);
    plug.AttachOutputBuffers(0, 2, sink.mPtrs.data(), 2);
    plug.ProcessBuffersFloat(8);

    HostBuffers<double> in64(1, nFrames, 0.0), out64(2, nFrames, 5.0);
    HostBuffers<float> in32(1, nFrames, 0.0f), out32(2, nFrames, 5.0f);
    in64.FillSignal();
    in32.FillSignal();
    // One host input only; the second host output is a null pointer.
    out64.mPtrs[1] = nullptr;
    // The vectors behind the nulled pointers still exist with their 5.0 fill, so the test can
    // later prove that nothing reached them.
    out32.mPtrs[1] = nullptr;
    if (floatPath) {
      plug.AttachInputBuffers(0, 2, in32.mPtrs.data(), 1, nFrames);
      plug.AttachOutputBuffers(0, 2, out32.mPtrs.data(), 2);
      plug.ProcessBuffersFloat(nFrames);
    } else {
      plug.AttachInputBuffers(0, 2, in64.mPtrs.data(), 1, nFrames);
      plug.AttachOutputBuffers(0, 2, out64.mPtrs.data(), 2);
      plug.ProcessDoubleReplacing(plug.GetInputPointers(), plug.GetOutputPointers(), nFrames);
    }
    const char* path = floatPath ? "32-bit" : "64-bit";
    // These two checks must abort the test, since the loop below reads through mInputs[1].
    ASSERT_NE(plug.mInputs[1], nullptr) << path;
    ASSERT_NE(plug.mOutputs[1], nullptr) << path << ": a null host output must get the scratch";
    for (int s = 0; s < nFrames; ++s) {
      EXPECT_EQ(plug.mInputs[1][s], 0.0)
          << path << ": missing input must read silence, sample " << s;
      const double passed = floatPath ? double(out32.mData[0][s]) : out64.mData[0][s];
      EXPECT_EQ(passed, HostBuffers<double>::Sample(0, s)) << path << ", sample " << s;
      EXPECT_EQ(floatPath ? out32.mData[1][s] : out64.mData[1][s], 5.0)
          << path << ": a buffer of no channel must stay untouched";
    }
  }
}

TEST(Routing, NullHostPointerArraysAreSilence) {
  RoutingPlug plug("2-2");
  plug.SetBlockSize(4);
  // The cast supplies the sample type, which a bare nullptr cannot do.
  plug.AttachInputBuffers(0, 2, static_cast<float* const*>(nullptr), 0, 4);
  plug.AttachOutputBuffers(0, 2, static_cast<float* const*>(nullptr), 0);
  plug.ProcessBuffersFloat(4);
  for (int c = 0; c < 2; ++c)
    for (int s = 0; s < 4; ++s)
      EXPECT_EQ(plug.mOutputs[c][s], 0.0) << "channel " << c;
}

TEST(Routing, UnconnectedChannelsConsumeNoHostBuffer) {
  RoutingPlug plug("2-2");
  plug.SetBlockSize(4);
  plug.SetInputConnections(0, 1, false);
  // The range runs past the last channel on purpose: a 2-2 plug-in has output 1 but no outputs 2
  // to 5, and the excess must be ignored.
  plug.SetOutputConnections(1, 5, false);
  EXPECT_FALSE(plug.IsInChannelConnected(0));
  EXPECT_TRUE(plug.IsInChannelConnected(1));
  EXPECT_TRUE(plug.IsOutChannelConnected(0));
  EXPECT_FALSE(plug.IsOutChannelConnected(1));
  EXPECT_FALSE(plug.IsOutChannelConnected(2)) << "no channel 2";

  HostBuffers<double> in(1, 4, 0.0), out(1, 4, 9.0);
  in.FillSignal();
  // One host buffer is offered for two channels. Channel 0 is disconnected and takes none, so host
  // buffer 0 goes to channel 1.
  plug.AttachInputBuffers(0, 2, in.mPtrs.data(), 1, 4);
  plug.AttachOutputBuffers(0, 2, out.mPtrs.data(), 1);
  plug.ProcessDoubleReplacing(plug.GetInputPointers(), plug.GetOutputPointers(), 4);
  EXPECT_EQ(plug.mInputs[1], in.mPtrs[0])
      << "the first host input belongs to the first connected channel";
  EXPECT_EQ(plug.mOutputs[0], out.mPtrs[0]);
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(out.mData[0][s], 0.0) << "output 0 passes the unconnected, silent input 0";
}

TEST(RoutingDeathTest, BlocksLongerThanTheBlockSizeStop) {
  RoutingPlug plug("2-2");
  plug.SetBlockSize(4);
  HostBuffers<float> in(2, 8, 0.0f);
  // Five frames exceed the block size of 4 by one, while the host buffers hold 8, so it is the
  // block size that sets the limit.
  EXPECT_DEATH(plug.AttachInputBuffers(0, 2, in.mPtrs.data(), 2, 5),
               AssertionMessage("nFrames >= 0 && nFrames <= blockSize", "AttachInputBuffers"));
}
