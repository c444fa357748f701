// A real S3-compatible object store for tests: the s3rver peer that deps/install puts into
// the npm prefix (TAVREL_NPM_PREFIX, else $XDG_CACHE_HOME/tavrel/npm, else
// ~/.cache/tavrel/npm), started as a child process on a free loopback port with a fresh data
// folder and one bucket. The constructor returns once it answers (or throws with its output);
// the destructor stops it and removes the folder. The peer keeps x-amz-meta-* metadata but
// does not check request signatures.
// Thread rules: make and destroy it on one thread; the accessors may be called from any thread.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "TestSupport.h"

namespace tavrel::test {

class S3rverServer {
 public:
  explicit S3rverServer(std::string bucket);
  ~S3rverServer();
  S3rverServer(const S3rverServer&) = delete;
  S3rverServer& operator=(const S3rverServer&) = delete;

  // The peer's program, or empty when it is not installed.
  static std::string Program();

  int Port() const { return port_; }
  const std::string& Bucket() const { return bucket_; }
  // "http://127.0.0.1:PORT".
  std::string Endpoint() const;
  // Endpoint() + "/" + bucket + "/" + key.
  std::string ObjectUrl(const std::string& key) const;
  std::string Output() const;

 private:
  bool Start(const std::string& program);

  TempDir dir_;
  std::string bucket_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tavrel::test
