// Placeholder until the object lists land.
#include "objects/space_object.h"

namespace korvanex {

std::array<SpaceObject*, 2> ObjectHead{};
std::array<SpaceObject*, 2> ObjectTail{};
SpaceObject* NewestObject = nullptr;
std::array<SpaceObject, WreckSlotCount> Wrecks{};
uint8_t ShipWreckSlot = 0;
void SetObjectPoolCapacity(int) {}
int LiveObjectCount() { return 0; }
int ObjectPoolCapacity() { return DefaultObjectPoolCapacity; }
void ResetObjects() {}
void CreateObject(int, int, int, int, int) { NewestObject = nullptr; }
int StoreWreck(const SpaceObject&, int) { return 10; }
void ClearWrecks(int) {}
void FreeObjects(int) {}
SpaceObject* RemoveObject(SpaceObject&) { return nullptr; }
void WreckShip(int) {}
int ObjectCount(int) { return 0; }

}  // namespace korvanex
