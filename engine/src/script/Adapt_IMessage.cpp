/*
 * Forwards three message calls to a scripted object through Invoke, which picks the method by its
 * index in the list from GetAdaptMethods.
 */
#include "engine/script/Adapt_IMessage.h"

namespace engine {

std::unique_ptr<Adapt_IMessage> Adapt_IMessage::Create(ScriptObject instance) {
  return std::unique_ptr<Adapt_IMessage>(new Adapt_IMessage(std::move(instance)));
}

std::vector<AdaptHelper::AdaptMethod> Adapt_IMessage::GetAdaptMethods() const {
  // The order must match kMergeFrom, kWriteTo and kCalculateSize, which index this list.
  return {{"MergeFrom", 1, {}}, {"WriteTo", 1, {}}, {"CalculateSize", 0, {}}};
}

void Adapt_IMessage::MergeFrom(const ScriptObject& input) { Invoke(kMergeFrom, std::span<const ScriptObject>(&input, 1)); }

void Adapt_IMessage::WriteTo(const ScriptObject& output) { Invoke(kWriteTo, std::span<const ScriptObject>(&output, 1)); }

int32_t Adapt_IMessage::CalculateSize() { return Invoke(kCalculateSize).Unbox<int32_t>(); }

}  // namespace engine
