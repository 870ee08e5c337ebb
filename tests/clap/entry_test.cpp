// The entry, the factory and the descriptor as a host finds them in the built Quillmoor.clap.
#include "product/ProductInfo.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Goes through the same module path as the entry tests, so the factory tests look at the built
// plug-in a host would load.
const clap_plugin_factory* Factory() {
  return LoadClapFactory(QUILLMOOR_CLAP_PATH);
}

// The defined symbols of the ELF dynamic symbol table: what a host can find with dlsym.
std::set<std::string> DefinedDynamicSymbols(const char* path, std::string* error) {
  // The whole file is read in binary mode because the offsets in the ELF headers are file offsets
  // and index straight into bytes. A file that cannot be opened gives an empty vector, which the
  // size check below turns into an error.
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  std::set<std::string> names;
  // The size comes first so that neither the magic nor the class byte is read past the end of a
  // short file. The class matters because everything below copies the 64-bit structures.
  if (bytes.size() < sizeof(Elf64_Ehdr) || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0 ||
      bytes[EI_CLASS] != ELFCLASS64) {
    *error = "not a 64-bit ELF file";
    return names;
  }
  // Headers are copied out with memcpy instead of being read through a cast pointer, since a
  // position in a char buffer need not be aligned for an ELF structure.
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  // Finds a section header at e_shoff + index * e_shentsize: with a table at 1000 and entries of
  // 64 bytes, index 3 starts at 1192. It checks no range itself, so it must not be called before
  // the table has been compared with the file size, nor with an index of e_shnum or more.
  auto section = [&](size_t index) {
    Elf64_Shdr s;
    std::memcpy(&s, bytes.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
    return s;
  };
  // Both factors are 16-bit fields that would be multiplied as int, where 65535 * 65535 overflows;
  // the cast to size_t widens the product first. A table that ends exactly at the end of the file
  // is accepted.
  if (header.e_shoff + size_t(header.e_shnum) * header.e_shentsize > bytes.size()) {
    *error = "section table past the end";
    return names;
  }
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    // The dynamic table is the one the loader searches. The ordinary symbol table of an unstripped
    // build also lists local names, which would make the comparison fail for no reason.
    if (symbols.sh_type != SHT_DYNSYM)
      continue;
    // For a symbol table, sh_link is the index of the string section that its st_name offsets
    // point into.
    const Elf64_Shdr strings = section(symbols.sh_link);
    // Steps over whole entries and drops a shorter remainder: an entry is 24 bytes, so a section
    // of 60 bytes yields offsets 0 and 24.
    for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= symbols.sh_size;
         offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + symbols.sh_offset + offset, sizeof symbol);
      // Undefined symbols are what the module imports, not what it offers, and a name offset of 0
      // means the entry has no name, as in the reserved first entry.
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0)
        continue;
      // Names are NUL-terminated in the string section, so the pointer alone is enough to build
      // the string. The set folds repeated names into one.
      names.insert(bytes.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

// The sets are compared whole, so a missing clap_entry fails just as an additional export does.
TEST(ClapEntry, SharedObjectExportsOnlyClapEntry) {
  std::string error;
  const std::set<std::string> names = DefinedDynamicSymbols(QUILLMOOR_CLAP_PATH, &error);
  // The error has to be looked at first: a file that could not be parsed also returns an empty
  // set, which would otherwise read as a module without exports.
  ASSERT_TRUE(error.empty()) << QUILLMOOR_CLAP_PATH << ": " << error;
  EXPECT_EQ(names, std::set<std::string>{"clap_entry"})
      << "the module exports more (or other) symbols than clap_entry";
}

TEST(ClapEntry, DeclaresVersionAndInitsRepeatedly) {
  const clap_plugin_entry* entry = LoadClapEntry(QUILLMOOR_CLAP_PATH);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->clap_version.major, 1u);
  EXPECT_EQ(entry->clap_version.minor, 1u);
  EXPECT_EQ(entry->clap_version.revision, 10u);
  // Three full rounds show that deinit leaves the module in a state from which init succeeds
  // again.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(entry->init("/nowhere/Quillmoor.clap"));
    entry->deinit();
  }
  EXPECT_TRUE(entry->init(nullptr)) << "the bundle path is not needed";
}

TEST(ClapEntry, GetFactoryMatchesTheWholeIdExactly) {
  const clap_plugin_entry* entry = LoadClapEntry(QUILLMOOR_CLAP_PATH);
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->get_factory("clap.plugin-factory"), nullptr);
  // Near misses, each for a different sloppy comparison: the trailing space passes a prefix test,
  // the capitals pass a test that ignores case, and the id short of its last letter passes a test
  // limited to the length of what was asked for.
  for (const char* id : {"clap.plugin-factory ", "CLAP.PLUGIN-FACTORY", "clap.plugin-factor", "",
                         "clap.preset-discovery-factory"})
    EXPECT_EQ(entry->get_factory(id), nullptr) << "factory given for \"" << id << "\"";
  EXPECT_EQ(entry->get_factory(nullptr), nullptr);
}

TEST(ClapFactory, OffersOnePluginWithItsDescriptor) {
  const clap_plugin_factory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->get_plugin_count(factory), 1u);
  // With one plug-in, index 1 is the first one out of range. UINT32_MAX would become -1 if the
  // index were narrowed to a signed int, and so slip past a plain upper bound.
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
  EXPECT_EQ(factory->get_plugin_descriptor(factory, UINT32_MAX), nullptr);

  const clap_plugin_descriptor* d = factory->get_plugin_descriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->clap_version.major, 1u);
  EXPECT_EQ(d->clap_version.minor, 1u);
  EXPECT_EQ(d->clap_version.revision, 10u);
  // Hosts keep the identity in their projects: it is spelled out here, not taken from the build.
  EXPECT_STREQ(d->id, "com.nordvel.clap.Quillmoor");
  EXPECT_STREQ(d->name, "Quillmoor");
  EXPECT_STREQ(d->vendor, "nordvel");
  EXPECT_STREQ(d->version, kProductVersion) << "the version follows the build's project()";
  EXPECT_EQ(d->url, nullptr);
  EXPECT_EQ(d->manual_url, nullptr);
  EXPECT_EQ(d->support_url, nullptr);
  EXPECT_EQ(d->description, nullptr);
  // Must stop the test on null because the lines below index the list. The null at index 3 is the
  // terminator hosts search for, so it also fixes the length at three.
  ASSERT_NE(d->features, nullptr);
  EXPECT_STREQ(d->features[0], "audio-effect");
  EXPECT_STREQ(d->features[1], "stereo");
  EXPECT_STREQ(d->features[2], "equalizer") << "hosts file the plug-in by it";
  EXPECT_EQ(d->features[3], nullptr);
}

TEST(ClapFactory, CreateRefusesWrongIdsAndIncompatibleHosts) {
  const clap_plugin_factory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  TestHost host;
  // The first id differs from the real one in a single capital and the second in a trailing space:
  // the match has to be exact here too.
  for (const char* id : {"com.nordvel.clap.quillmoor", "com.nordvel.clap.Quillmoor ", "", "x"})
    EXPECT_EQ(factory->create_plugin(factory, host.Get(), id), nullptr)
        << "created \"" << id << "\"";
  EXPECT_EQ(factory->create_plugin(factory, host.Get(), nullptr), nullptr);
  // The id is the right one, so the refusal can come from nothing but the missing host.
  EXPECT_EQ(factory->create_plugin(factory, nullptr, "com.nordvel.clap.Quillmoor"), nullptr);

  TestHostOptions draft;
  draft.clapVersion = clap_version{0, 9, 9};
  TestHost oldHost(draft);
  EXPECT_EQ(factory->create_plugin(factory, oldHost.Get(), "com.nordvel.clap.Quillmoor"), nullptr)
      << "a host of a 0.x draft must be refused";
}

TEST(ClapFactory, InstancesShareTheDescriptorAndNothingElse) {
  TestHost host;
  // Neither instance is initialised, so the host counters checked at the end reflect creation
  // alone.
  TestPlugin a(host), b(host);
  ASSERT_NE(a.Get(), nullptr);
  ASSERT_NE(b.Get(), nullptr);
  const clap_plugin_factory* factory = Factory();
  EXPECT_EQ(a->desc, factory->get_plugin_descriptor(factory, 0));
  EXPECT_EQ(a->desc, b->desc);
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_NE(a->plugin_data, nullptr);
  EXPECT_NE(a->plugin_data, b->plugin_data);
  EXPECT_EQ(host.getExtensionCount, 0) << "create_plugin must not call into the host";
  EXPECT_EQ(host.requestCallbackCount + host.requestProcessCount + host.requestRestartCount, 0)
      << "create_plugin must not call into the host";
}

} // namespace
