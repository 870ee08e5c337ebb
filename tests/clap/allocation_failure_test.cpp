// Running out of memory inside CLAP callbacks: construction at every allocation in turn, where
// create_plugin must answer null each time (nothing thrown into the host, nothing leaked) and
// succeed once memory suffices; and the response-file reader those callbacks run.
// operator new is replaced for the whole process, the loaded plug-in included.
#include "response/FreqResponseReader.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Allocations that still succeed; negative: all of them. Once it reaches zero every allocation
// fails, as on a machine out of memory. Only the test's thread allocates while it is armed.
long gAllocationsLeft = -1;

} // namespace

void* operator new(std::size_t size) {
  if (gAllocationsLeft == 0)
    throw std::bad_alloc();
  if (gAllocationsLeft > 0)
    --gAllocationsLeft;
  if (void* block = std::malloc(size ? size : 1))
    return block;
  throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Out of line, so that the compiler does not see free() meet a new expression's pointer.
__attribute__((noinline)) void operator delete(void* block) noexcept {
  std::free(block);
}

__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

__attribute__((noinline)) void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}

namespace {

TEST(ClapFactory, CreateAnswersNullWhenConstructionRunsOutOfMemory) {
  const clap_plugin_factory* factory = LoadClapFactory(QUILLMOOR_CLAP_PATH);
  ASSERT_NE(factory, nullptr);
  const char* id = factory->get_plugin_descriptor(factory, 0)->id;
  TestHost host;
  const clap_plugin* plugin = nullptr;
  long failures = 0;
  for (long allowed = 0; !plugin && allowed < 100000; ++allowed) {
    gAllocationsLeft = allowed;
    plugin = factory->create_plugin(factory, host.Get(), id);
    gAllocationsLeft = -1;
    if (!plugin)
      ++failures;
  }
  ASSERT_NE(plugin, nullptr) << "create never succeeded";
  EXPECT_GT(failures, 10) << "construction allocates with new, so some of these must have failed";

  AudioPort64 in(2, 64), out(2, 64);
  in.Channel(0)[0] = 1.0;
  InputEvents events;
  OutputEvents pushed;
  clap_process process = MakeProcess(64, in, out, events, pushed);
  ASSERT_TRUE(plugin->init(plugin) && plugin->activate(plugin, 48000.0, 1, 64) &&
              plugin->start_processing(plugin));
  EXPECT_EQ(plugin->process(plugin, &process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(out.Channel(0)[0], 1.0) << "the instance made at last must work: flat EQ";
  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
  plugin->destroy(plugin);
}

// The response file is read inside CLAP callbacks (init, state load, the main-thread callback),
// where nothing may be thrown: without memory it reads as no file.
TEST(ReadFreqResponse, WithoutMemoryGivesTheFlatResponse) {
  const std::string path = std::string(QUILLMOOR_TEST_DATA) + "/autoeq/Sennheiser HD 650.csv";
  std::vector<double> values(800, -1.0);
  gAllocationsLeft = 0;
  ReadFreqResponse(path.c_str(), false, values.data(), int(values.size()));
  gAllocationsLeft = -1;
  EXPECT_EQ(values, std::vector<double>(800, 0.0));
  ReadFreqResponse(path.c_str(), false, values.data(), int(values.size()));
  EXPECT_NE(values, std::vector<double>(800, 0.0)) << "with memory the file reads";
}

} // namespace
