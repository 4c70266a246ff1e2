// What a front end has shown of the machine's screens, to tell when it must present again.
#pragma once

#include <cstdint>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "picture/text_blink.h"

namespace korvanex {

// The screen a picture was made of: graphics or text, its version, and the text's blink phase.
struct ShownPicture {
  bool Graphics = false;
  uint64_t Version = ~uint64_t{0};
  bool BlinkOn = true;
  bool operator==(const ShownPicture&) const = default;
};

// The picture the shared screens make now; the text screen's blink phase counts only while
// something on it blinks (looked for again only when the text changed).
class PictureWatch {
 public:
  ShownPicture Current(int64_t nowMicros) const {
    if (GraphicsActive()) return {true, Screen().Version, true};
    const bool blinkOn = !TextBlinks() || BlinkPhaseOn(nowMicros);
    return {false, Text().Version(), blinkOn};
  }

  bool TextBlinks() const {
    const TextScreen& text = Text();
    if (text.Version() != checkedVersion_) {
      checkedVersion_ = text.Version();
      blinks_ = BlinkShows(text);
    }
    return blinks_;
  }

 private:
  mutable uint64_t checkedVersion_ = ~uint64_t{0};
  mutable bool blinks_ = false;
};

}  // namespace korvanex
