// A publishing step that cannot be done: what() is one line that names the file and the problem.
#pragma once

#include <stdexcept>

namespace Tavrel::Publish {

class PublishError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Tavrel::Publish
