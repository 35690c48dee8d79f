// Screenshot — saves what the current GL frame holds as a PNG of the frame size (--screenshot).
#pragma once

#include <string>

namespace host {

/// Reads the bound framebuffer (call after drawing, before the swap) and writes an opaque PNG.
/// False (logged) without a view or when the file cannot be written.
bool saveFramebufferPNG(const std::string& path);

}  // namespace host
