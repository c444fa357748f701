// The message adaptor: a scripted protocol-buffers message driven by the native codec. Each of
// its three methods is found on the scripted type at its first call; a type that lacks one
// fails there with AdaptHelper's lookup message.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/script/AdaptHelper.h"

namespace engine {

class Adapt_IMessage : public MyAdaptor {
 public:
  enum Method : int32_t { kMergeFrom = 0, kWriteTo = 1, kCalculateSize = 2 };

  static std::unique_ptr<Adapt_IMessage> Create(ScriptObject instance);

  // Reads the message's fields from a coded input stream object.
  void MergeFrom(const ScriptObject& input);
  // Writes them to a coded output stream object.
  void WriteTo(const ScriptObject& output);
  int32_t CalculateSize();

 protected:
  explicit Adapt_IMessage(ScriptObject instance) : MyAdaptor(std::move(instance)) {}
  std::vector<AdaptHelper::AdaptMethod> GetAdaptMethods() const override;
};

}  // namespace engine
