// One PUT to an S3-style object store, signed by libcurl (AWS Signature Version 4, service
// "s3"), on the calling thread. The body is sent from memory, so its SHA-256 goes into the
// x-amz-content-sha256 header (which curl leaves to the caller) and into the signature.
// Only http and https are spoken, certificate checks stay on, no proxy and no redirect is
// followed. Neither the key id nor the secret appears in any text this unit returns.
//
//   Tavrel::SignedPut put{.url = "https://store.example.com/bucket/logs/a.txt", .region = "us-east-1",
//                           .keyId = &id, .secret = &secret, .body = bytes};
//   Tavrel::PutAnswer answer = Tavrel::SendSignedPut(put);
//
// Thread rules: any thread; the request and what it points to must outlive the call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/WebRequest.h"
#include "settings/DeploymentSettings.h"

namespace Tavrel {

struct PutTimeouts {
  double connectSeconds = 10;
  // No byte moved for this long ends the transfer.
  double stallSeconds = 30;
  // The whole transfer; it never takes longer.
  double totalSeconds = 120;
};

struct SignedPut {
  std::string url;
  std::string region;
  const Common::Secret* keyId = nullptr;
  const Common::Secret* secret = nullptr;
  // Extra headers ("Name: value"), signed with the rest.
  std::vector<std::string> headers = {};
  std::string_view body = {};
  PutTimeouts timeouts = {};
  std::string caBundlePath = {};
  // curl's connect-to entries ("HOST:PORT:CONNECT-HOST:CONNECT-PORT"), for tests that sign
  // for a published host name while talking to a local peer.
  std::vector<std::string> connectTo = {};
};

struct PutAnswer {
  // Why no answer came (refused, timed out, a bad certificate); empty when one came.
  std::string transportError;
  long status = 0;
  engine::WebHeaders headers;
  std::string body;
};

// Hex SHA-256 of `data`.
std::string Sha256Hex(std::string_view data);

// Percent-encodes an object name for the URL path; "/" stays as it is.
std::string EncodeObjectName(std::string_view name);

PutAnswer SendSignedPut(const SignedPut& request);

}  // namespace Tavrel
