/*
 * Fetches bytes, text, files, pictures and the web time, and loads asset packs from streams, as
 * coroutines that answer through callbacks. A request is built, sent through SendRequest, which
 * turns an exception into text, then waited for across frames, so failures before and after
 * sending meet in one error string. Downloads are written to a part file beside their destination
 * and take the final name once whole. The vendor lookup is a chain: a time stamp from a response's
 * date header, a URL signed with that stamp, and the answer's location.
 */
#include "util/UtilityWeb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <span>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "content/ContentPath.h"
#include "content/ContentSubstitution.h"
#include "content/FileStreamEx.h"
#include "content/LayerManifest.h"
#include "device/QuendaResReturn.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/assets/AssetPack.h"
#include "engine/assets/ImageDecode.h"
#include "engine/ui/Texture.h"
#include "scheduling/CoroutineHelper.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"
#include "util/AppPaths.h"
#include "util/UtilityScript.h"

namespace Common {

namespace fs = std::filesystem;
using engine::Debug;

namespace {

constexpr const char* kVendorFailure = "获取Quenda资源版本文件失败！！！";
constexpr const char* kNoDate = "没有获取到key为DATE对应的Value值...";
// Http_GetInfo hands out this fixed text in place of the request's own timeout wording, so a
// caller can compare against it.
constexpr const char* kTimeoutText = "Request timeout";

// A line that logging shows at `level`; with logging off the failure still leaves a warning.
void Report(const std::string& text, engine::LogType level) {
  if (!AppConfig::IsLog) {
    Debug::LogWarning(text);
  } else if (level == engine::LogType::Error) {
    Debug::LogError(text);
  } else {
    Debug::Log(text);
  }
}

// An absolute local path becomes a file URL; URLs stay as they are.
std::string AsUrl(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string url = "file://";
  for (char c : path) url += c == '%' ? std::string("%25") : std::string(1, c);
  return url;
}

// Searching backwards from position 0 makes this a test for a prefix. It depends on the wording of
// the request's error; if that changes, timeouts are reported as ordinary failures.
bool IsTimeout(const std::string& error) { return error.rfind("request timed out after ", 0) == 0; }

// Every "/version.txt" taken out, in one pass from the left.
std::string WithoutVersionFile(const std::string& url) {
  static const std::string kFile = "/version.txt";
  std::string out;
  // "a/version.txt/b" gives "a/b". Text that joins up through a removal is not looked at again,
  // because the search goes on behind each hit.
  for (size_t at = 0;;) {
    const size_t hit = url.find(kFile, at);
    out.append(url, at, hit == std::string::npos ? std::string::npos : hit - at);
    if (hit == std::string::npos) return out;
    at = hit + kFile.size();
  }
}

// Runs a pack load fed by `read` and waits for it across frames. `ac` is called with a pack or not
// at all; a failure shows in the log alone.
engine::Routine LoadPack(engine::AssetPack::Reader read, std::string filePath, UtilityWeb::AssetPackAction ac) {
  auto load = engine::AssetPack::LoadAsync(std::move(read), filePath);
  // The awaited object is a named local for the reason given in LoadFileContent. Its lambda holds
  // its own copy of `load`.
  engine::WaitUntil loaded([load] { return load->IsDone(); });
  co_await loaded;
  if (auto pack = load->Pack()) {
    if (ac) ac(std::move(pack));
    co_return;
  }
  if (AppConfig::IsLog) Debug::Log("解压ab出错：" + filePath);
  Debug::LogWarning(load->Error());
}

// Whole seconds since 1970 of a local date-time, or none when it is no 32-bit stamp.
std::optional<int32_t> UnixStamp(const DateTime& local) {
  // The local clock fields are first read as if they were UTC, then the zone's offset is taken
  // off: 12:00 at two hours ahead becomes 10:00.
  const int64_t asUtc = local.ToUnixSeconds();
  const int32_t offset = DateTime::LocalUtcOffsetSeconds(asUtc);
  int64_t utc = asUtc - offset;
  // Near a change of the zone's offset, the offset that holds at the instant itself.
  if (const int32_t there = DateTime::LocalUtcOffsetSeconds(utc); there != offset) utc = asUtc - there;
  // Milliseconds are added before rounding, so 10.5 gives 10 and 11.5 gives 12 in the default
  // rounding mode.
  const double seconds = std::nearbyint(static_cast<double>(utc) + local.millisecond / 1000.0);  // ties to even
  // The range is checked while the value is still a double, since converting one that does not fit
  // int32_t is undefined.
  if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(seconds);
}

}  // namespace

std::string AnnouncedLength::Take(int64_t length, const std::string& url) {
  // A negative length means the answer named none; it is neither stored nor compared.
  if (length < 0) return {};
  int64_t known = -1;
  // The exchange stores the length if none is known yet, marked by -1. Otherwise it puts the known
  // one into `known`, so 500 followed by 500 is accepted, while 500 followed by 600 returns the
  // message and keeps 500. Being atomic, it lets one of several simultaneous first answers win.
  if (length_.compare_exchange_strong(known, length, std::memory_order_acq_rel) || known == length) return {};
  return "the server now gives " + std::to_string(length) + " bytes as the file's length, where it gave " + std::to_string(known) +
         " before: " + url;
}

int64_t AnnouncedLength::Of(long responseCode, const engine::WebHeaders& headers) {
  // In a 200 answer Content-Length covers the whole file. In a 206 it covers just the part sent,
  // so the total comes from Content-Range: "bytes 0-99/500" gives 500.
  if (responseCode == 200) return engine::ParseContentLength(engine::FindHeader(headers, "Content-Length"));
  engine::ContentRange range;
  if (responseCode == 206 && engine::ParseContentRange(engine::FindHeader(headers, "Content-Range"), range)) return range.size;
  return -1;
}

// Ends in one of the two callbacks, `ac` with the body or `errAc` with the error text. Either may
// be empty.
engine::Routine UtilityWeb::LoadBytes(std::string path, BytesAction ac, TextAction errAc) {
  if (AppConfig::IsLog) Debug::Log(path);
  auto request = engine::WebRequest::Get(AsUrl(path));
  std::string error = SendRequest(request);
  if (error.empty()) {
    co_await engine::WaitForRequest(request);
    error = request->ContentError();  // a redirect that was not followed, or a 304, has no content
  }
  if (error.empty()) {
    if (ac) ac(request->Body());
    co_return;
  }
  Report(error, engine::LogType::Error);
  if (errAc) errAc(error);
}

engine::Routine UtilityWeb::LoadFileContent(std::string path, TextAction ac, TextAction errAc) {
  // Made apart from the co_await: this compiler destroys temporaries of a co_await expression twice.
  engine::Routine load = LoadBytes(
      std::move(path),
      [&ac](const std::vector<uint8_t>& body) {
        // The bytes are copied into the string as they are, with no change of encoding.
        if (ac) ac(std::string(body.begin(), body.end()));
      },
      std::move(errAc));
  // The lambda above refers to `ac` in this coroutine's frame, which stays alive while it is
  // suspended here.
  co_await std::move(load);
}

// The plain form of a download: no transfer group, no length known beforehand, and failures logged
// as errors.
engine::Routine UtilityWeb::DownloadWebRequestProgress(std::string url, std::string filePath, BoolAction ac, ProgressAction progressAc) {
  engine::Routine download = _DownloadToFile(std::move(url), std::move(filePath), std::move(ac), std::move(progressAc), engine::LogType::Error);
  co_await std::move(download);
}

engine::Routine UtilityWeb::_DownloadToFile(std::string url, std::string filePath, BoolAction ac, ProgressAction progressAc,
                                            engine::LogType failureLevel, std::shared_ptr<engine::WebTransferGroup> group,
                                            std::shared_ptr<AnnouncedLength> length) {
  const std::string part = PartFilePath(filePath);
  // The folder has to exist before sending, because the part file is created in it.
  MakeFolderOf(filePath);
  auto request = engine::WebRequest::Get(url);
  request->SetGroup(std::move(group));
  request->SetTimeout(3100);
  request->SetDownloadFile(part, 0, filePath);  // every attempt from byte 0; moved into place when whole
  // `length` is shared between downloads of the same file, so what one answer named becomes the
  // expectation for the next.
  if (length) request->SetExpectedLength(length->Get());
  std::string error = SendRequest(request);
  if (error.empty()) {
    // Progress is reported once per frame until the transfer ends; the closing 1 or 0 is sent
    // below, just before the result.
    while (!request->IsDone()) {
      if (progressAc) progressAc(request->DownloadProgress());
      co_await engine::NextFrame{};
    }
    error = request->Error();
    // An answer that names another length than the one known fails even when its body fitted
    // the length it named; the first one known stays.
    if (length) {
      // The length is taken even when the transfer failed, so a broken attempt can still teach it.
      // An error that is already there is kept, as it tells more about the cause.
      if (std::string other = length->Take(AnnouncedLength::Of(request->ResponseCode(), request->ResponseHeaders()), url);
          !other.empty() && error.empty())
        error = std::move(other);
    }
  }
  // The request is let go before the part file is deleted and before the callbacks run.
  request.reset();
  if (error.empty()) {
    if (progressAc) progressAc(1.0f);
    if (ac) ac(true);
    co_return;
  }
  ::unlink(part.c_str());
  // `failureLevel` decides how the line is logged and nothing else; the callbacks get the same
  // result either way.
  const std::string line = kDownloadError + url + "\n" + error;
  if (failureLevel == engine::LogType::Error)
    Debug::LogError(line);
  else
    Debug::LogWarning(line);
  if (progressAc) progressAc(0.0f);
  if (ac) ac(false);
}

engine::Routine UtilityWeb::AsyncLoadAB(Tavrel::FileStreamEx& fileStream, AssetPackAction ac) {
  // The reader keeps a pointer to the caller's stream, so the stream must outlive this routine.
  Tavrel::FileStreamEx* stream = &fileStream;
  engine::Routine load = LoadPack(
      [stream](uint8_t* buffer, size_t capacity) {
        // Read counts in 32 bits, so a larger buffer is cut to INT32_MAX bytes for this call and
        // the reader returns the number it got.
        const auto count = static_cast<int32_t>(std::min<size_t>(capacity, INT32_MAX));
        return static_cast<size_t>(stream->Read(std::span<uint8_t>(buffer, capacity), 0, count));
      },
      fileStream.filePath, std::move(ac));
  co_await std::move(load);
}

engine::Routine UtilityWeb::AsyncLoadAB(std::istream& fileStream, std::string filePath, AssetPackAction ac) {
  std::istream* stream = &fileStream;
  engine::Routine load = LoadPack(
      [stream](uint8_t* buffer, size_t capacity) {
        stream->read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(capacity));
        // Reaching the end sets the fail and end bits but not the bad bit, so a short last read is
        // normal: with 100 bytes left, gcount gives 100, and then 0. A real read error is thrown
        // instead of passing for the end.
        if (stream->bad()) throw std::runtime_error("read error");
        return static_cast<size_t>(stream->gcount());
      },
      std::move(filePath), std::move(ac));
  co_await std::move(load);
}

// Sends one JSON request and calls back once, with true and the body for a complete 200, or with
// false and an error text otherwise.
engine::Routine UtilityWeb::Http_GetInfo(std::string url, std::string method, std::string data, std::string token, std::string channel,
                                         ResultAction callback) {
  auto request = std::make_shared<engine::WebRequest>(method, url);
  std::string error;
  try {
    // HTTP methods and header names share one grammar, so the header check serves for the method
    // too and refuses, for example, one with a space in it.
    if (!engine::CheckHeaderField(method, "").empty()) throw std::invalid_argument("\"" + method + "\" is not an HTTP method");
    // Empty arguments and settings leave their body or header out altogether instead of sending it
    // empty.
    if (!data.empty()) request->SetBody(data);
    request->SetRequestHeader("Content-Type", "application/json");
    if (!token.empty()) request->SetRequestHeader("Authorization", token);
    if (!channel.empty()) request->SetRequestHeader("x-channel", channel);
    if (!AppConfig::ShowVer.empty()) request->SetRequestHeader("x-ver", AppConfig::ShowVer);
    if (!AppConfig::ResVer.empty()) request->SetRequestHeader("x-device", AppConfig::ResVer);
    request->SetTimeout(10);
  } catch (const std::exception& e) {
    error = std::string("request could not be made: ") + e.what();
  }
  if (error.empty()) error = SendRequest(request);
  if (error.empty()) co_await engine::WaitForRequest(request);
  // This has to come before the next line: an empty error here means that the request ran, so its
  // status counts. A request that was not made or sent reports 0.
  const long code = error.empty() ? request->ResponseCode() : 0;
  if (error.empty()) error = request->Error();
  // A 200 whose body was cut, stalled or too large ended with an error: no success with part of a body.
  if (error.empty() && code == 200) {
    const std::string body = request->Text();
    if (AppConfig::IsLog) Debug::Log("请求--地址：" + url + ",\n状态码：" + std::to_string(code) + "，\nMessage:" + body);
    if (callback) callback(true, body);
    co_return;
  }
  // From here on a timeout carries the fixed text, both in the log and in the callback.
  if (IsTimeout(error)) error = kTimeoutText;
  if (error == kTimeoutText)
    Report("请求超时----地址：" + url + ",\n状态码：" + std::to_string(code) + "，错误提示" + error, engine::LogType::Error);
  else
    Report("请求失败----地址：" + url + ",状态码：" + std::to_string(code) + "，错误提示" + error, engine::LogType::Error);
  if (callback) callback(false, error);
}

engine::Routine UtilityWeb::GetTexture(std::string sp_url, TextureAction callback) {
  auto request = engine::WebRequest::Get(sp_url);
  std::string error = SendRequest(request);
  if (error.empty()) {
    co_await engine::WaitForRequest(request);
    error = request->Error();
    if (error.empty() && request->ResponseCode() != 200)
      error = "answer " + std::to_string(request->ResponseCode()) + " instead of 200: " + sp_url;
  }
  std::shared_ptr<engine::Texture> texture;
  if (error.empty()) {
    // Decoded on a worker, so a large picture never holds up a frame.
    auto decode = std::make_shared<engine::PictureDecode>(request->TakeBody(), sp_url);
    // The body has moved into the decode, so the request is no longer needed while the worker
    // runs.
    request.reset();
    engine::WaitUntil decoded([decode] { return decode->IsDone(); });
    co_await decoded;
    // A decoding failure and a failure to make the texture are both caught here and leave
    // `texture` empty.
    try {
      texture = engine::MakeTexture(decode->Take(), sp_url);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  // The common exit for failures in sending, transfer, status and decoding, with `error` telling
  // which it was.
  if (!texture) {
    Debug::LogWarning("GetTexture: no picture: " + error);
    if (callback) callback(false, nullptr);
    co_return;
  }
  if (callback) callback(true, std::move(texture));
}

engine::Routine UtilityWeb::_GetWebTime(DateTimeAction ac, TextAction errAC) {
  std::string error;
  std::shared_ptr<engine::WebRequest> request;
  try {
    // Reading the settings can throw. `request` is then still null, and the filled `error` keeps
    // the code below from touching it.
    request = engine::WebRequest::Get(DeploymentSettings::Current().webTimeSource);
  } catch (const std::exception& e) {
    error = std::string("no web time source: ") + e.what();
  }
  if (error.empty()) error = SendRequest(request);
  if (error.empty()) {
    co_await engine::WaitForRequest(request);
    // The status is not looked at, since the date header is what counts and not the page.
    error = request->Error();
  }
  if (!error.empty()) {
    Debug::LogWarning("web time: " + error);
    if (errAC) errAC(error);
    co_return;
  }
  const std::string date = request->GetResponseHeader("DATE");
  if (date.empty()) {
    Debug::LogWarning(std::string("web time: ") + kNoDate + " " + request->Url());
    if (errAC) errAC(kNoDate);
    co_return;
  }
  // The header gives GMT; this is the local time, which GetWebTimeStamp turns back into UTC
  // seconds.
  const DateTime local = UtilityScript::_FormattingGMT(date);
  Debug::Log(date + " ，转换后的网络时间：" + local.ToString());
  if (ac) ac(local);
}

// Without a helper `errAC` is called before this returns; otherwise the callbacks come from the
// coroutine started on it.
void UtilityWeb::GetWebTimeStamp(TextAction timeStampAC, TextAction errAC) {
  CoroutineHelper* helper = CoroutineHelper::Instance();
  if (!helper) {
    const std::string error = "web time: no main-thread helper to run the request on";
    Debug::LogWarning(error);
    if (errAC) errAC(error);
    return;
  }
  helper->DoCoroutine(_GetWebTime(
      [timeStampAC, errAC](const DateTime& local) {
        if (const std::optional<int32_t> stamp = UnixStamp(local)) {
          if (timeStampAC) timeStampAC(std::to_string(*stamp));
          return;
        }
        const std::string error = "web time " + local.ToString() + " is no 32-bit time stamp";
        Debug::LogWarning(error);
        if (errAC) errAC(error);
      },
      errAC));
}

void UtilityWeb::GetQuendaResURL(TextAction urlReturnAC, TextAction errAC) {
  // `errAC` goes to both steps, but the second starts only after the first has succeeded, so a
  // single failure reaches it.
  GetWebTimeStamp([urlReturnAC, errAC](const std::string& stamp) { _GetTimeStampReturn(stamp, urlReturnAC, errAC); }, errAC);
}

std::string UtilityWeb::_QuendaResRequestURL(const std::string& timeStamp) {
  const DeploymentSettings& settings = DeploymentSettings::Current();
  // The Android file is the default for channels other than the two named below.
  const char* file = "/android/version.txt";
  if (AppConfig::BuildChannel() == BuildChannel::QuendaIOS) file = "/ios/version.txt";
  if (AppConfig::BuildChannel() == BuildChannel::QuendaAndroidTV) file = "/tv/version.txt";
  // The signature is computed over this exact text, so the order of the fields and their spelling
  // must be the same in the URL and in the hash.
  const std::string query = std::string("appId=morvick_sdk&file=") + file + "&ts=" + timeStamp;
  return settings.vendorServiceBase + "/morvick/sdk/resource?" + query + "&signature=" +
         UtilityScript::MD5Encrypt32Small(settings.vendorSigningKey.Reveal() + query);
}

void UtilityWeb::_GetTimeStampReturn(std::string timeStamp, TextAction urlReturnAC, TextAction errAC) {
  // The detail goes to the log, while the caller gets the same short text for each kind of
  // failure.
  auto fail = [errAC](const std::string& what) {
    Debug::LogWarning(kVendorFailure + what);
    if (errAC) errAC("network err");
  };
  std::string url;
  try {
    url = _QuendaResRequestURL(timeStamp);
  } catch (const std::exception& e) {
    fail(e.what());
    return;
  }
  CoroutineHelper* helper = CoroutineHelper::Instance();
  if (!helper) {
    fail("no main-thread helper to run the request on");
    return;
  }
  helper->DoCoroutine(LoadFileContent(
      url,
      [urlReturnAC, fail](const std::string& answer) {
        std::string why;
        const std::optional<Tavrel::QuendaResReturn> result = Tavrel::QuendaResReturn::FromJson(answer, &why);
        // An answer that does not parse, has no data or names another kind of location falls
        // through to the failure below, with the answer's text logged.
        if (result && result->data) {
          // The location is used as a content server's base: http or https, nothing else.
          const std::string scheme = engine::UrlScheme(result->data->url);
          if (scheme == "http" || scheme == "https") {
            if (urlReturnAC) urlReturnAC(WithoutVersionFile(result->data->url));
            return;
          }
          Debug::LogWarning("the vendor resource answer names a location that is not an http or https URL: \"" + result->data->url + "\"");
        }
        if (!why.empty()) Debug::LogWarning(why);
        fail(answer);
      },
      fail));
}

bool UtilityWeb::EscapesItsFolder(const std::string& path) { return ContentPath::ClimbsOut(path); }

// Returns an empty string for an acceptable destination, otherwise the reason for refusing it.
std::string UtilityWeb::CheckDestination(const std::string& filePath) {
  if (filePath.empty() || EscapesItsFolder(filePath)) return "the destination \"" + filePath + "\" is not a file inside its folder";
  const std::string root = AppPaths::ResPath();
  // Destinations outside the content folder skip the link check, which covers the part of the path
  // below that folder.
  if (filePath.size() <= root.size() || filePath.compare(0, root.size(), root) != 0) return {};
  if (const std::string link = ContentPath::LinkOnTheWay(root, std::string_view(filePath).substr(root.size())); !link.empty())
    return "the destination \"" + filePath + "\" lies behind a symbolic link in the content folder (" + link + "), which is not followed";
  return {};
}

// Turns an exception from Send into text, with empty meaning sent. The coroutines need this
// because co_await is not allowed inside a catch block.
std::string UtilityWeb::SendRequest(const std::shared_ptr<engine::WebRequest>& request) {
  try {
    request->Send();
    return {};
  } catch (const std::exception& e) {
    return std::string("request could not be sent: ") + e.what();
  }
}

// The part file lies in the destination's own folder, so the final rename stays on one file
// system. The name is derived from the destination alone, which lets FinishPartFile find it again.
// A dot, 32 hex digits and ".part" stay within the name limit even where the file's own name plus
// a suffix would not.
std::string UtilityWeb::PartFilePath(const std::string& filePath) {
  const size_t nameAt = filePath.rfind('/') + 1;  // 0 without a folder
  const std::string_view name = std::string_view(filePath).substr(nameAt);
  // The first 16 bytes of the name's SHA-256: 38 bytes in all, whatever the name's length.
  const Tavrel::Sha256Digest digest = Tavrel::Sha256(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
  return filePath.substr(0, nameAt) + "." + Tavrel::EncodeHex(std::span(digest).first(16)) + ".part";
}

void UtilityWeb::MakeFolderOf(const std::string& filePath) {
  std::error_code ec;
  const fs::path folder = fs::path(filePath).parent_path();
  // A failure is not reported here; opening the file in the missing folder fails later and carries
  // the error.
  if (!folder.empty()) fs::create_directories(folder, ec);
}

int64_t UtilityWeb::FileSize(const std::string& path) {
  struct stat st {};
  // -1 stands for a file that cannot be examined, which keeps it apart from an empty one with size
  // 0.
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string UtilityWeb::FinishPartFile(const std::string& filePath) {
  const std::string part = PartFilePath(filePath);
  // rename replaces an existing destination in one step, so a reader sees either the old file or
  // the whole new one.
  if (::rename(part.c_str(), filePath.c_str()) == 0) return {};
  return "cannot move " + part + " onto " + filePath + " (" + std::strerror(errno) + ")";
}

}  // namespace Common
