// Components declared for scene objects of the band; they carry no behaviour.
#pragma once

#include <string>

#include "engine/Component.h"

namespace Tavrel {

class QuendaDevice : public engine::Behaviour {
 public:
  void ToAxisData(const std::string& json) {}
  void _LeftCalculationNew(float ax, float ay, float az, float gx, float gy, float gz) {}
};

class QuendaDeviceIOS : public engine::Behaviour {};

}  // namespace Tavrel
