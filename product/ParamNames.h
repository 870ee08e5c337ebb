#pragma once
// What each parameter is called: the name hosts show, the module that groups a band's parameters,
// and the key it had in earlier versions, which command lines and scripts of the render tool still
// use. Hosts keep automation and saved values by id (the index here), never by name, so names
// may change while ids, ranges and the state stay. The plug-in's parameter table and the render
// tool take the names from here and nowhere else.

#include <cstdio>

constexpr int kNamedBands = 12;
constexpr int kNamedParams = 61;

struct ParamNaming {
  char name[32];
  char module[16]; // empty for the parameters of no band
  char key[20];
};

namespace param_names_detail {

struct Single {
  const char* name;
  const char* key;
  int band; // 0: no band
};

// Ids 12 to 17 and 54 to 60, in id order.
constexpr Single kViewsAndTypes[] = {{"Show EQ Curve", "EQ_grafico", 0},
                                     {"Show Response", "FR_grafico", 0},
                                     {"Show Response + EQ", "FRyEQ_grafico", 0},
                                     {"Show Target", "TARGET_grafico", 0},
                                     {"Band 1 Type", "TipoF1", 1},
                                     {"Band 12 Type", "TipoF12", kNamedBands}};
constexpr Single kTail[] = {{"Response File", "FR_file", 0},
                            {"Separator", "separator", 0},
                            {"Target Level", "targetResponses", 0},
                            {"Unload Response", "unloadFR", 0},
                            {"Output", "out", 0},
                            {"Bypass", "bypassEQ", 0},
                            {"Splash", "splashScreen", 0}};
constexpr const char* kBandValueNames[3] = {"Frequency", "Gain", "Q"};
constexpr const char* kBandValueKeys[3] = {"Freq", "Gain", "Q"};

inline void SetModule(ParamNaming* naming, int band) {
  if (band > 0)
    std::snprintf(naming->module, sizeof naming->module, "Band %d", band);
}

} // namespace param_names_detail

// The naming of parameter id; false (naming untouched) for an id outside 0..60.
inline bool NameParam(int id, ParamNaming* naming) {
  using namespace param_names_detail;
  if (id < 0 || id >= kNamedParams)
    return false;
  *naming = ParamNaming{};
  constexpr int kViews = kNamedBands;
  constexpr int kValues = kViews + 6;
  constexpr int kSingles = kValues + 3 * kNamedBands;
  if (id < kViews) {
    std::snprintf(naming->name, sizeof naming->name, "Band %d On", id + 1);
    std::snprintf(naming->key, sizeof naming->key, "f%d_btn", id + 1);
    SetModule(naming, id + 1);
    return true;
  }
  if (id < kValues || id >= kSingles) {
    const Single& single = id < kValues ? kViewsAndTypes[id - kViews] : kTail[id - kSingles];
    std::snprintf(naming->name, sizeof naming->name, "%s", single.name);
    std::snprintf(naming->key, sizeof naming->key, "%s", single.key);
    SetModule(naming, single.band);
    return true;
  }
  const int band = (id - kValues) / 3 + 1, value = (id - kValues) % 3;
  std::snprintf(naming->name, sizeof naming->name, "Band %d %s", band, kBandValueNames[value]);
  std::snprintf(naming->key, sizeof naming->key, "f%d%s", band, kBandValueKeys[value]);
  SetModule(naming, band);
  return true;
}
