// The host's answers to a game layer that would abort its main thread, end the process or
// leave exceptions unhandled on threads of its own (LayerProcessGuards.cpp).
// Thread rules: InstallLayerProcessGuards once, on the main thread, when the runtime starts;
// StuckFinaliser from any thread.
#pragma once

#include <string>

namespace engine::detail {

void InstallLayerProcessGuards();
// "a finaliser of Ns.Type has run for 12.0 s without returning" while one runs; else empty.
std::string StuckFinaliser();

}  // namespace engine::detail
