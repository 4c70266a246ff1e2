// The vector display's source: watches the graphics device's drawing calls, draws each into the
// vector pictures it feeds, and keeps the calls whose light may still show, so that a picture of a
// new size (a resized window) can be drawn afresh.
#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "pc/drawing_observer.h"
#include "vector/beam_op.h"
#include "vector/beam_picture.h"

namespace korvanex {

class BeamScene : public DrawingObserver {
 public:
  // Kept calls are looked through, and those whose every game pixel has gone dark dropped, after
  // this many more were kept.
  static constexpr int CallsBetweenSweeps = 2048;

  // Watches the device from now on (the screen is taken to be black); stops when destroyed.
  BeamScene();
  ~BeamScene() override;
  BeamScene(const BeamScene&) = delete;
  BeamScene& operator=(const BeamScene&) = delete;

  // The framebuffer as it is now, as an image of its pixels: for watching from the middle of a
  // run, so that what was drawn before shows (sharply scaled) until it is drawn again.
  void SeedFromScreen();
  // Each call is drawn into these pictures too (not owned; removed before they go).
  void Feed(BeamPicture* picture);
  void StopFeeding(BeamPicture* picture);
  // Draws the kept calls into a cleared picture.
  void DrawInto(BeamPicture& picture) const;
  size_t KeptCalls() const { return kept_.size(); }

  void Cleared() override;
  void Line(int x1, int y1, int x2, int y2, const DrawingState& state) override;
  void Rectangle(int x1, int y1, int x2, int y2, const DrawingState& state) override;
  void Bar(int x1, int y1, int x2, int y2, const DrawingState& state) override;
  void Poly(int count, const Point* points, const DrawingState& state) override;
  void Circle(int x, int y, int radius, const DrawingState& state) override;
  void Arc(int x, int y, int startAngle, int endAngle, int radius,
           const DrawingState& state) override;
  void Pixel(int x, int y, int colour) override;
  void Text(int64_t left, int64_t top, std::string_view cp437, const DrawingState& state) override;
  void PutImage(int x, int y, const std::vector<uint8_t>& image, int op) override;
  void GotImage(int x, int y, const std::vector<uint8_t>& image) override;

 private:
  struct Kept {
    BeamOp Op;
    GameBox Box;
    uint64_t Figure = 0;  // hash of the figure and its place
  };
  using KeptList = std::list<Kept>;
  // An image GetImage saved, with the kept calls that lit its rectangle then.
  struct Saved {
    int X = 0;
    int Y = 0;
    std::vector<uint8_t> Pixels;
    std::vector<BeamOp> Ops;
  };
  // Saved images waiting to be put back; the oldest is forgotten beyond this many.
  static constexpr size_t MostSaved = 4;

  void Add(BeamOp op);
  void Forget(KeptList::iterator it);
  // Drops the kept calls all of whose game pixels are dark now.
  void Sweep();

  DrawingObserver* previous_ = nullptr;
  std::vector<BeamPicture*> pictures_;
  KeptList kept_;
  // The last copied figure of each hash: copying the same figure again covers all of it.
  std::unordered_map<uint64_t, KeptList::iterator> lastOfFigure_;
  int sinceSweep_ = 0;
  std::vector<Saved> saved_;
};

}  // namespace korvanex
