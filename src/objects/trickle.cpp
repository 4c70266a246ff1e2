// The trickle spawn: in a trickle level the wave arrives one object at a time, fading in.
#include "gameplay/game_state.h"
#include "objects/shapes.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "screens/status_line.h"

namespace korvanex {

namespace {

// What arrives at this point of the wave, and when the next one is due.
struct Arrival {
  int Size;
  int DrawColour;
  uint8_t DarkColour;
  uint32_t Pause;
};

Arrival NextArrival(int left, int total) {
  const int sixth = total / 6;
  if (left <= 4 * sixth) return {8, 13, 5, 30};
  if (left <= 5 * sixth) return {13, 11, 3, 60};
  return {18, 10, 2, 99};
}

void ShowTrickleLeft(int16_t left) {
  Bar(620, 0, 639, 12);
  OutTextXY(620, 0, IntToText(static_cast<uint16_t>(left)));
}

}  // namespace

void TrickleSpawn() {
  const int player = Game.CurrentPlayer & 1;
  if (!Game.TurnRunning || Game.TrickleLeft[player] <= 0) return;
  const uint32_t now = TickCount();
  if (!(now > Game.TrickleDue || ObjectHead[player] == nullptr)) return;

  int x = 0;
  int y = 0;
  RandomFarPoint(x, y, SpawnDistance);
  const Arrival arrival = NextArrival(Game.TrickleLeft[player], Game.TrickleTotal[player]);
  Game.TrickleDue = now + arrival.Pause;
  CreateObject(x, y, arrival.Size, player, 0);
  SetColor(arrival.DrawColour);
  if (NewestObject != nullptr) {
    // Dark at first; the object takes its bright colour once its pattern has filled enough.
    NewestObject->Colour = arrival.DarkColour;
    NewestObject->LineStyle = 4;
    NewestObject->LinePattern = 0;
  }
  Game.TrickleLeft[player] -= 1;
  Game.SaucerPressure[player] = 0;
  ShowTrickleLeft(Game.TrickleLeft[player]);
}

}  // namespace korvanex
