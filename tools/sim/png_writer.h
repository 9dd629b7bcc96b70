#pragma once
// Writes a colour surface as an 8-bit RGB PNG file.

#include <string>

#include "gfx/surface.h"
#include "support/errors.h"

namespace zumbra::sim {

// A PNG path the system will not let us create: the argument is refused.
class PngPathError : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

// Raises PngPathError ("Cannot create file <path>: <reason>") when the file cannot be made,
// EInOutError ("Cannot write file <path>: <reason>") when not all of it reached the file.
void WritePng(const gfx::Surface& surface, const std::string& path);

}  // namespace zumbra::sim
