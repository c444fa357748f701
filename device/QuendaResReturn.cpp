/*
 * Ties the JSON keys of the answer and of its nested data to the struct fields, and leaves the
 * reading and writing themselves to the shared json helpers. A field added to either struct needs
 * its own entry here.
 */
#include "device/QuendaResReturn.h"

namespace Tavrel {

using json::KeyMatch;
using json::Mapping;

// The service's keys match exactly, letter case included.
template <>
const Mapping<QuendaResReturnChild>& json::MappingFor<QuendaResReturnChild>() {
  // Built on the first call and kept until exit; C++ initialises a local static once even when
  // threads race.
  static const Mapping<QuendaResReturnChild> mapping = Mapping<QuendaResReturnChild>(KeyMatch::Exact)
                                                           .Field("path", &QuendaResReturnChild::path)
                                                           .Field("url", &QuendaResReturnChild::url);
  return mapping;
}

template <>
const Mapping<QuendaResReturn>& json::MappingFor<QuendaResReturn>() {
  static const Mapping<QuendaResReturn> mapping =
      Mapping<QuendaResReturn>(KeyMatch::Exact).Field("data", &QuendaResReturn::data).Field("status", &QuendaResReturn::status);
  return mapping;
}

std::optional<QuendaResReturn> QuendaResReturn::FromJson(std::string_view text, std::string* error) {
  return json::ReadRecord<QuendaResReturn>(text, error, "vendor resource answer");
}

std::string QuendaResReturn::ToJson() const { return json::WriteRecord(*this); }

}  // namespace Tavrel
