#pragma once

#include <webkit2/webkit2.h>

namespace norv {

// True where the machine offers a GPU to render with: a DRM render node that this user
// may open. Without one, every OpenGL context is Mesa's software renderer.
bool has_hardware_rendering();

// A web context whose web processes release memory they do not need while Norv sits
// open for a shift; the caller owns the returned reference.
WebKitWebContext* new_lean_web_context();

// Settings that keep Norv's window cheap on the machine it runs on: where only software
// rendering exists, WebKit paints without accelerated compositing, which there costs
// memory and processor time and gains nothing.
void apply_footprint_settings(WebKitSettings* settings);

} // namespace norv
