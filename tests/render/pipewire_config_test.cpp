// --export-pipewire through the tool and the built plug-in: the bands in force, from a real
// AutoEq correction, reach the filter-chain as they are for a PipeWire whose shelves take Q, and
// with shelves of the fixed Q, fitted and said so, for the older ones.
#include "tests/render/RunTool.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

const std::string kPlugin = QUILLMOOR_CLAP_PATH;
const std::string kHd650 = QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650 ParametricEQ.txt";

struct ConfigNode {
  std::string name, label;
  double frequency, q, gain;
};

std::vector<ConfigNode> Nodes(const std::string& config) {
  static const std::regex node("name = (\\w+) label = (\\w+) control = \\{ \"Freq\" = (\\S+) "
                               "\"Q\" = (\\S+) \"Gain\" = (\\S+) \\}");
  std::vector<ConfigNode> nodes;
  for (std::sregex_iterator m(config.begin(), config.end(), node), end; m != end; ++m)
    nodes.push_back(
        ConfigNode{(*m)[1], (*m)[2], std::stod((*m)[3]), std::stod((*m)[4]), std::stod((*m)[5])});
  return nodes;
}

TEST(RenderExportPipeWire, WritesTheBandsInForceForTheVersionGiven) {
  ScratchDir dir;
  const ToolResult newer =
      RunTool({"--plugin", kPlugin, "--parametric", kHd650, "--export-pipewire",
               dir.File("new.conf"), "--pipewire-version", "1.4.2"});
  ASSERT_EQ(newer.status, 0) << newer.err;
  EXPECT_EQ(newer.err, "") << "nothing to say where the bands go as they are";
  const std::vector<ConfigNode> nodes = Nodes(dir.Read("new.conf"));
  // The file's ten filters on their bands, the output gain last.
  ASSERT_EQ(nodes.size(), 11u) << dir.Read("new.conf");
  EXPECT_EQ(nodes[0].name, "band1");
  EXPECT_EQ(nodes[0].label, "bq_lowshelf");
  EXPECT_NEAR(nodes[0].frequency, 105.0, 1e-9);
  EXPECT_NEAR(nodes[0].q, 0.7, 1e-9);
  EXPECT_NEAR(nodes[0].gain, 6.4, 1e-9);
  EXPECT_EQ(nodes[1].label, "bq_peaking");
  EXPECT_NEAR(nodes[1].frequency, 37.0, 1e-9) << "bells in order of frequency";
  EXPECT_EQ(nodes[9].name, "band12");
  EXPECT_EQ(nodes[9].label, "bq_highshelf");
  EXPECT_NEAR(nodes[9].frequency, 10000.0, 1e-9);
  EXPECT_EQ(nodes[10].name, "out");
  EXPECT_EQ(nodes[10].label, "bq_highshelf");
  EXPECT_EQ(nodes[10].frequency, 0.0);
  EXPECT_NEAR(nodes[10].gain, -6.1, 1e-9);

  const ToolResult older = RunTool(
      {"--plugin", kPlugin, "--parametric", kHd650, "--export-pipewire", dir.File("old.conf")});
  ASSERT_EQ(older.status, 0) << older.err;
  EXPECT_EQ(older.err.rfind("quillmoor-render: " + dir.File("old.conf") +
                                ": shelves of Q 0.707 for PipeWire before 1.3.81, fitted: "
                                "largest deviation 0.00",
                            0),
            0u)
      << older.err;
  for (const ConfigNode& node : Nodes(dir.Read("old.conf")))
    if (node.label != "bq_peaking") {
      EXPECT_EQ(node.q, 0.7071067811865476) << node.name;
    }
}

} // namespace
