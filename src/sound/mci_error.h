#pragma once
// The media players' error.

#include "support/errors.h"

namespace zumbra::sound {

// A media command that could not be carried out, such as playing a player that is not open.
class EMCIDeviceError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace zumbra::sound
