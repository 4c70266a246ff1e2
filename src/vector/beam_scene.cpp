// Turning the device's drawing calls into beam operations, drawing them, and keeping those whose
// light may still show.
#include "vector/beam_scene.h"

#include <algorithm>
#include <memory>

#include "pc/graphics.h"

namespace korvanex {
namespace {

// The hash so far takes part in each step, so the same values in another order give another
// result. Overflow simply wraps.
uint64_t Mix(uint64_t hash, uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2);
  return hash * 0xD6E8FEB86659FD93u;
}

// Colour, pattern and XOR are left out on purpose: Add looks for the same shape drawn earlier in
// any colour, and checks the pattern and XOR itself.
uint64_t FigureHash(const BeamOp& op) {
  uint64_t hash = static_cast<uint64_t>(op.What) + 1;
  for (const int v :
       {op.X1, op.Y1, op.X2, op.Y2, op.Start, op.MultX, op.DivX, op.MultY, op.DivY, op.ImageOp,
        op.Clipped ? 1 : 0, op.ClipLeft, op.ClipTop, op.ClipRight, op.ClipBottom}) {
    hash = Mix(hash, static_cast<uint32_t>(v));
  }
  for (const Point& p : op.Points)
    hash = Mix(hash, (uint32_t(uint16_t(p.X)) << 16) | uint16_t(p.Y));
  for (const char c : op.Text) hash = Mix(hash, static_cast<uint8_t>(c));
  // Images count by address, not by content, so two separate copies of the same pixels hash
  // differently.
  return Mix(hash, reinterpret_cast<uintptr_t>(op.Image.get()));
}

BeamOp LineOp(BeamOp::Kind kind, const DrawingState& state) {
  BeamOp op;
  op.What = kind;
  op.Colour = static_cast<uint8_t>(state.Colour & 15);
  op.Xor = state.WriteMode == 1;
  op.Pattern = state.LinePattern;
  return op;
}

// Whether the framebuffer is dark all over the box.
bool DarkOnScreen(const GameBox& box) {
  // A box wholly off the screen leaves the loops empty and counts as dark.
  const Framebuffer& screen = Screen();
  const int left = std::max(box.Left, 0);
  const int right = std::min(box.Right, ScreenWidth - 1);
  for (int y = std::max(box.Top, 0); y <= std::min(box.Bottom, ScreenHeight - 1); ++y) {
    for (int x = left; x <= right; ++x) {
      if (screen.At(x, y) != 0) return false;
    }
  }
  return true;
}

}  // namespace

// The observer in place is read before this scene takes over, and the destructor puts it back.
// Scenes alive at the same time must therefore end in reverse order.
BeamScene::BeamScene() : previous_(Observer()) {
  SetDrawingObserver(this);
}

BeamScene::~BeamScene() {
  SetDrawingObserver(previous_);
}

void BeamScene::SeedFromScreen() {
  if (!GraphicsActive()) return;
  const Framebuffer& screen = Screen();
  // What is already on the screen has no known drawing calls, so it enters the scene as one copied
  // image of the full screen.
  PutImage(0, 0, MakeImage(ScreenWidth, ScreenHeight, {screen.Pixels.begin(), screen.Pixels.end()}),
           0);
}

void BeamScene::Feed(BeamPicture* picture) {
  // The pointer is only stored, so the picture must outlive its feeding. It receives later calls
  // only; DrawInto supplies the earlier ones.
  pictures_.push_back(picture);
}

void BeamScene::StopFeeding(BeamPicture* picture) {
  pictures_.erase(std::remove(pictures_.begin(), pictures_.end(), picture), pictures_.end());
}

void BeamScene::DrawInto(BeamPicture& picture) const {
  picture.Clear();
  // The order of the calls matters: later copies cover earlier ones, and XOR acts on what lies
  // beneath it.
  for (const Kept& kept : kept_) picture.Draw(kept.Op);
}

void BeamScene::Forget(KeptList::iterator it) {
  const auto last = lastOfFigure_.find(it->Figure);
  // A newer copy of the figure may own the map entry by now, so it is erased only if it points to
  // this call. This comes before the list erase, which ends the iterator.
  if (last != lastOfFigure_.end() && last->second == it) lastOfFigure_.erase(last);
  kept_.erase(it);
}

// Draws the call into the fed pictures at once, then decides whether to keep it for DrawInto. The
// pictures get every call; the rules below only keep the list short.
void BeamScene::Add(BeamOp op) {
  for (BeamPicture* picture : pictures_) picture->Draw(op);
  const GameBox box = BoxOf(op);
  const GameBox screen{0, 0, ScreenWidth - 1, ScreenHeight - 1};
  if (!box.Meets(screen)) return;
  const uint64_t figure = FigureHash(op);
  if (!op.Xor) {
    // Copying a figure again covers every sample the earlier copy of it set (a solid line covers
    // the same line dashed).
    const auto last = lastOfFigure_.find(figure);
    if (last != lastOfFigure_.end()) {
      const Kept& earlier = *last->second;
      // Equal hashes do not prove equal figures, hence the full comparison. A dashed copy may
      // leave parts of a solid line showing, so it does not replace one.
      if (!earlier.Op.Xor && earlier.Op.SameFigure(op) &&
          (op.Pattern == 0xFFFF || op.Pattern == earlier.Op.Pattern)) {
        Forget(last->second);
      }
    }
    // A bar covers whatever lies wholly inside it.
    if (op.What == BeamOp::Kind::Bar) {
      for (auto it = kept_.begin(); it != kept_.end();) {
        // The next position is taken first, because Forget erases the current one.
        const auto next = std::next(it);
        if (it->Box.Inside(box)) Forget(it);
        it = next;
      }
    }
    // Black copied where nothing kept can show adds nothing.
    const bool black = op.Colour == 0 && op.What != BeamOp::Kind::Image;
    // This comes after the removals above. A line drawn in white and then in black first drops the
    // white call, and if nothing else meets its box the black one is not kept either.
    if (black && std::none_of(kept_.begin(), kept_.end(),
                              [&box](const Kept& kept) { return kept.Box.Meets(box); })) {
      return;
    }
  }
  kept_.push_back({std::move(op), box, figure});
  // XOR calls stay out of the map, because repeating one undoes it instead of covering it.
  if (!kept_.back().Op.Xor) lastOfFigure_[figure] = std::prev(kept_.end());
  if (++sinceSweep_ >= CallsBetweenSweeps) Sweep();
}

// Drops kept calls whose whole box is dark in the framebuffer, which catches figures erased in
// ways Add does not recognise, such as by XOR. It reads many pixels, so Add runs it only once in
// CallsBetweenSweeps kept calls.
void BeamScene::Sweep() {
  sinceSweep_ = 0;
  // The newest call is not drawn into the framebuffer yet: it stays.
  if (kept_.empty()) return;
  const auto newest = std::prev(kept_.end());
  for (auto it = kept_.begin(); it != newest;) {
    const auto next = std::next(it);
    if (DarkOnScreen(it->Box)) Forget(it);
    it = next;
  }
}

void BeamScene::Cleared() {
  for (BeamPicture* picture : pictures_) picture->Clear();
  // Saved images are dropped too, so one put back later is drawn as plain pixels.
  saved_.clear();
  kept_.clear();
  lastOfFigure_.clear();
  sinceSweep_ = 0;
}

void BeamScene::Line(int x1, int y1, int x2, int y2, const DrawingState& state) {
  BeamOp op = LineOp(BeamOp::Kind::Line, state);
  op.X1 = x1, op.Y1 = y1, op.X2 = x2, op.Y2 = y2;
  Add(std::move(op));
}

void BeamScene::Rectangle(int x1, int y1, int x2, int y2, const DrawingState& state) {
  BeamOp op = LineOp(BeamOp::Kind::Rectangle, state);
  op.X1 = x1, op.Y1 = y1, op.X2 = x2, op.Y2 = y2;
  Add(std::move(op));
}

void BeamScene::Bar(int x1, int y1, int x2, int y2, const DrawingState& state) {
  BeamOp op;
  op.What = BeamOp::Kind::Bar;
  // Fill pattern 0 paints black; any other pattern becomes a solid bar in the fill colour.
  op.Colour = static_cast<uint8_t>(state.FillPattern == 0 ? 0 : state.FillColour & 15);
  op.X1 = x1, op.Y1 = y1, op.X2 = x2, op.Y2 = y2;
  Add(std::move(op));
}

void BeamScene::Poly(int count, const Point* points, const DrawingState& state) {
  BeamOp op = LineOp(BeamOp::Kind::Poly, state);
  op.Points.assign(points, points + count);
  Add(std::move(op));
}

void BeamScene::Circle(int x, int y, int radius, const DrawingState& state) {
  BeamOp op;
  op.What = BeamOp::Kind::Circle;
  op.Colour = static_cast<uint8_t>(state.Colour & 15);
  op.X1 = x, op.Y1 = y, op.X2 = radius;
  Add(std::move(op));
}

void BeamScene::Arc(int x, int y, int startAngle, int endAngle, int radius,
                    const DrawingState& state) {
  BeamOp op;
  op.What = BeamOp::Kind::Arc;
  op.Colour = static_cast<uint8_t>(state.Colour & 15);
  // An arc borrows fields: X2 holds the radius, Y2 the start angle and Start the end angle.
  // BeamPicture::Draw and BoxOf read them that way.
  op.X1 = x, op.Y1 = y, op.X2 = radius, op.Y2 = startAngle, op.Start = endAngle;
  Add(std::move(op));
}

void BeamScene::Pixel(int x, int y, int colour) {
  BeamOp op;
  op.What = BeamOp::Kind::Pixel;
  op.Colour = static_cast<uint8_t>(colour & 15);
  op.X1 = x, op.Y1 = y;
  Add(std::move(op));
}

void BeamScene::Text(int64_t left, int64_t top, std::string_view cp437, const DrawingState& state) {
  BeamOp op = LineOp(BeamOp::Kind::Text, state);
  op.Pattern = 0xFFFF;  // strokes are always solid
  constexpr int64_t limit = int64_t{1} << 20;
  // The 64-bit position is cut to about a million pixels either way, far off the screen, so it
  // fits an int.
  op.X1 = static_cast<int>(std::clamp(left, -limit, limit));
  op.Y1 = static_cast<int>(std::clamp(top, -limit, limit));
  op.Text = std::string(cp437);
  op.MultX = state.MultX, op.DivX = state.DivX, op.MultY = state.MultY, op.DivY = state.DivY;
  Add(std::move(op));
}

void BeamScene::PutImage(int x, int y, const std::vector<uint8_t>& image, int imageOp) {
  // An image saved from the screen and put back where it came from: the beams it showed, drawn
  // again within its rectangle.
  for (auto it = saved_.begin(); imageOp == 0 && it != saved_.end(); ++it) {
    if (it->X != x || it->Y != y || it->Pixels != image) continue;
    // Taken out of the list before Add is called. The erase ends the iterator, which is fine as
    // this branch returns.
    const Saved saved = std::move(*it);
    saved_.erase(it);
    // The bytes equal those GotImage stored, and it refuses images shorter than the header, so
    // these reads stay in range.
    const int width = image[0] | (image[1] << 8);
    const int height = image[2] | (image[3] << 8);
    BeamOp clear;
    clear.What = BeamOp::Kind::Bar;
    clear.Colour = 0;
    clear.X1 = x, clear.Y1 = y, clear.X2 = x + width - 1, clear.Y2 = y + height - 1;
    // The black bar removes what the rectangle shows now, and also drops kept calls lying wholly
    // inside it.
    Add(clear);
    for (BeamOp op : saved.Ops) {
      // A saved beam may cross the rectangle's edge. The clip keeps it from being drawn, or
      // flipped under XOR, a second time outside.
      op.Clipped = true;
      op.ClipLeft = clear.X1, op.ClipTop = clear.Y1, op.ClipRight = clear.X2;
      op.ClipBottom = clear.Y2;
      Add(std::move(op));
    }
    return;
  }
  BeamOp op;
  op.What = BeamOp::Kind::Image;
  op.X1 = x, op.Y1 = y;
  // Copies of the operation share this one copy of the pixels.
  op.Image = std::make_shared<const std::vector<uint8_t>>(image);
  op.ImageOp = imageOp;
  Add(std::move(op));
}

// Remembers which kept calls met the rectangle, in drawing order, along with the exact bytes.
// PutImage finds them again only at the same place with the same bytes.
void BeamScene::GotImage(int x, int y, const std::vector<uint8_t>& image) {
  if (image.size() < ImageHeaderSize) return;
  const int width = image[0] | (image[1] << 8);
  const int height = image[2] | (image[3] << 8);
  const GameBox rect{x, y, x + width - 1, y + height - 1};
  Saved saved{x, y, image, {}};
  for (const Kept& kept : kept_) {
    if (kept.Box.Meets(rect)) saved.Ops.push_back(kept.Op);
  }
  saved_.push_back(std::move(saved));
  // The oldest goes first, so images that are never put back cannot pile up.
  if (saved_.size() > MostSaved) saved_.erase(saved_.begin());
}

}  // namespace korvanex
