#include "gst_check.h"

#include <gst/gst.h>

namespace quintex::media {
namespace {

struct Needed {
  const char* element;
  const char* package;
};
constexpr Needed kNeeded[] = {
    {"uridecodebin", "gstreamer1.0-plugins-base"},  {"audioconvert", "gstreamer1.0-plugins-base"},
    {"audioresample", "gstreamer1.0-plugins-base"}, {"volume", "gstreamer1.0-plugins-base"},
    {"autoaudiosink", "gstreamer1.0-plugins-good"},
};

} // namespace

std::vector<std::string> missingGstElements() {
  std::vector<std::string> missing;
  GError* error = nullptr;
  if (!gst_init_check(nullptr, nullptr, &error)) {
    if (error) g_error_free(error);
    missing.emplace_back("gstreamer");
    return missing;
  }
  for (const Needed& n : kNeeded) {
    GstElementFactory* f = gst_element_factory_find(n.element);
    if (f)
      gst_object_unref(f);
    else
      missing.emplace_back(n.element);
  }
  return missing;
}

std::string gstMissingMessage(const std::vector<std::string>& missing) {
  std::string names, packages;
  for (const std::string& m : missing) {
    names += (names.empty() ? "" : ", ") + m;
    const char* package = "gstreamer1.0-plugins-base";
    for (const Needed& n : kNeeded)
      if (m == n.element) package = n.package;
    if (packages.find(package) == std::string::npos)
      packages += (packages.empty() ? "" : " ") + std::string(package);
  }
  return "Media files cannot be played: the GStreamer elements " + names +
         " are missing. Install the package " + packages + ".";
}

} // namespace quintex::media
