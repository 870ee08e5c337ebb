/*
 * Hosts the plug-in compiled into the tool just long enough to load a saved state, draw one full
 * frame of its editor and encode that bitmap as PNG. A response path is put into the state's bytes
 * before loading, so it reaches the plug-in as part of its state.
 */
#include "tools/render/EditorPicture.h"

#include "graphics/IGraphics.h"
#include "host/ClapHost.h"
#include "host/HostStreams.h"
#include "plugin/QuillmoorPlugin.h"
#include "plugin/editor/ResponsePath.h"
#include "raster/RasterPNG.h"

bool DrawEditorPicture(const EditorPicture& picture, std::vector<uint8_t>& png,
                       std::string& error) {
  if (picture.responsePath.size() > size_t(kMaxResponsePathBytes)) {
    error = "the response file's path is longer than " + std::to_string(kMaxResponsePathBytes) +
            " bytes";
    return false;
  }
  ClapHost host;
  QuillmoorPlugin plug(host.Get());
  const clap_plugin* plugin = plug.GetClapPlugin();
  auto stateExt =
      static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
  InputStream in(picture.responsePath.empty()
                     ? picture.state
                     : WithResponsePath(picture.state,
                                        size_t(plug.ParamsSerializedSize(0, plug.NParams())),
                                        picture.responsePath));
  // init comes first, as CLAP demands, and || stops at the first step that fails.
  if (!plugin->init(plugin) || !plugin->activate(plugin, picture.sampleRate, 1, 1024) ||
      !stateExt->load(plugin, in.Get())) {
    error = "the editor could not take the plug-in's state";
    return false;
  }
  plug.CreateEditor();
  IGraphics* graphics = IGraphics::FromEditor(plug.GetGraphics());
  const bool drawn =
      graphics->DrawFullFrame(picture.scale) && RasterEncodePNG(*graphics->GetDrawBitmap(), &png);
  // Deactivated whether or not the drawing worked, since CLAP wants a plug-in inactive before it
  // is destroyed.
  plugin->deactivate(plugin);
  if (!drawn)
    error = "the editor could not be drawn";
  return drawn;
}
