// Request signing, checked against the published Signature Version 4 examples for S3: the
// request is sent to a local server that records it, as if to the example's host.
#include "services/SignedPut.h"

#include <gtest/gtest.h>

#include "FaultServer.h"

namespace Tavrel {
namespace {

using tavrel::test::FaultServer;

// "AWS4-HMAC-SHA256 Credential=..., SignedHeaders=..., Signature=..." -> the named part.
std::string AuthPart(const std::string& authorization, const std::string& name) {
  const size_t at = authorization.find(name + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + name.size() + 1;
  return authorization.substr(from, authorization.find(',', from) - from);
}

const Common::Secret kExampleKeyId("AKIAIOSFODNN7EXAMPLE");
const Common::Secret kExampleSecret("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");

TEST(SignedPut, SignsThePublishedPutObjectExample) {
  FaultServer server;
  server.SetRoute("/test$file.text", {});
  server.SetRoute("/test%24file.text", {});
  SignedPut put{.url = "http://examplebucket.s3.amazonaws.com/" + EncodeObjectName("test$file.text"),
                .region = "us-east-1",
                .keyId = &kExampleKeyId,
                .secret = &kExampleSecret,
                .headers = {"Date: Fri, 24 May 2013 00:00:00 GMT", "x-amz-date: 20130524T000000Z", "x-amz-storage-class: REDUCED_REDUNDANCY"},
                .body = "Welcome to Amazon S3.",
                .connectTo = {"examplebucket.s3.amazonaws.com:80:127.0.0.1:" + std::to_string(server.Port())}};
  const PutAnswer answer = SendSignedPut(put);
  ASSERT_EQ(answer.transportError, "");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const FaultServer::Seen& seen = requests[0];
  EXPECT_EQ(seen.method, "PUT");
  EXPECT_EQ(seen.target, "/test%24file.text");
  EXPECT_EQ(seen.body, "Welcome to Amazon S3.");
  EXPECT_EQ(seen.Header("x-amz-content-sha256"), "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072");
  const std::string auth = seen.Header("Authorization");
  EXPECT_TRUE(auth.starts_with("AWS4-HMAC-SHA256 ")) << auth;
  EXPECT_EQ(AuthPart(auth, "Credential"), "AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request") << auth;
  EXPECT_EQ(AuthPart(auth, "SignedHeaders"), "date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class") << auth;
  EXPECT_EQ(AuthPart(auth, "Signature"), "98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd") << auth;
}

}  // namespace
}  // namespace Tavrel
