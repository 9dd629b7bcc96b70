#pragma once
// The program's error classes. Each carries the exact text the player is shown.

#include <source_location>
#include <stdexcept>
#include <string>

namespace zumbra {

// Base of every error the program raises itself; what() is the message as shown.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A named bitmap is not among the program's resources.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// A bitmap's bytes are not a DIB the loader can decode.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// A sprite was asked for with no bitmap to draw.
class ESpriteNoBitmap : public Exception {
 public:
  ESpriteNoBitmap() : Exception("You are trying to create a sprite without a bitmap.") {}
};

// A file could not be opened, created or read.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// A text is not the number it should be.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A value left its range; the report adds where it was raised. The default argument takes
// the place of the throw, so every `throw ERangeError(text)` records its own site.
class ERangeError : public Exception {
 public:
  explicit ERangeError(const std::string& message,
                       std::source_location site = std::source_location::current())
      : Exception(message), site_(site) {}

  const std::source_location& Site() const { return site_; }

 private:
  std::source_location site_;
};

// The silent abort: it ends the current handler and is shown to nobody.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

}  // namespace zumbra
