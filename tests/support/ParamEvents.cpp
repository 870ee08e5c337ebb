/*
 * Flushes the plug-in's parameters with an input list nothing was added to, and turns what the
 * plug-in pushes back into one string per event, in the order pushed.
 */
#include "tests/support/ParamEvents.h"

#include "tests/support/TestHost.h"

#include <cstdio>

std::vector<std::string> FlushParamEvents(const clap_plugin* plugin) {
  auto params =
      static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  std::vector<std::string> events;
  if (!params)
    return events;
  InputEvents in;
  OutputEvents out;
  params->flush(plugin, in.Get(), out.Get());
  for (size_t i = 0; i < out.Count(); ++i) {
    char text[64];
    // %.6g keeps six significant digits, so 0.40625 prints in full while a third prints as
    // 0.333333; expected strings must be written the same way.
    if (auto v = out.As<clap_event_param_value>(i, CLAP_EVENT_PARAM_VALUE))
      std::snprintf(text, sizeof text, "value %u %.6g", v->param_id, v->value);
    else if (auto g = out.As<clap_event_param_gesture>(i, CLAP_EVENT_PARAM_GESTURE_BEGIN))
      std::snprintf(text, sizeof text, "begin %u", g->param_id);
    else if (auto g = out.As<clap_event_param_gesture>(i, CLAP_EVENT_PARAM_GESTURE_END))
      std::snprintf(text, sizeof text, "end %u", g->param_id);
    else
      std::snprintf(text, sizeof text, "type %u", out.At(i)->type);
    events.push_back(text);
  }
  return events;
}
