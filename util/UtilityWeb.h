// The web and asset loaders of the helper class: bytes or text from a URL, a file downloaded
// with progress, a request to the app's web API with its headers, a picture, an asset pack
// read from a stream, the current time from the web, and the content location named by the
// vendor resource service; plus the file rules the downloaders share.
//
// Each loader but GetWebTimeStamp, GetQuendaResURL and _GetTimeStampReturn is a routine that
// the call only builds: start it on a component (as a rule the main-thread helper), which
// advances it once per frame. Those three start their routines on the main-thread helper
// themselves. Callbacks run on the main thread; an empty one is skipped. No loader throws: every
// failure ends in its failure callback and leaves a log line. Lines said to be written "when
// logging is on" (AppConfig::IsLog) are written as warnings with the same text when it is off.
//
// Certificates: every https request of these loaders is checked by the engine's transport,
// which accepts a server only when the standard validation does (a trusted chain, valid dates,
// the host name of the URL) and cannot be told to accept more. That is the certificate
// handler's whole policy, so Http_GetInfo has nothing further to attach.
//
// Loads that keep their body in memory (bytes and texts, pictures, the web API) end as a time-out
// ("request timed out after N s: URL") once they pass the settings' load time limit ([web]
// load_timeout_seconds), however slowly their server trickles the body; downloads into files are
// not bound by it.
//
// Downloaded files never appear cut short under their own name: a body is written beside the
// file (PartFilePath) and moved onto it once complete. A download succeeds only on an answer
// that carries the file (200, or 206 for the bytes asked), and only with the length announced
// for it when one was (AnnouncedLength).
//
// Thread rules: main thread only, except the file helpers EscapesItsFolder, CheckDestination,
// PartFilePath, MakeFolderOf and FinishPartFile, which any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "util/DateTime.h"

namespace engine {
class AssetPack;
class Texture;
class WebRequest;
class WebTransferGroup;
}  // namespace engine

namespace Tavrel {
class FileStreamEx;
}

namespace Common {

// The length of one file as the first answer about it announced, shared by the attempts at
// downloading it (a worker's among them). A later answer must agree with it, and the finished
// file must hold exactly that many bytes: so a body cut short without a Content-Length, an
// error page sent as 200 or a 416 naming a partial file's own size cannot pass for the file
// once its length is known. Thread-safe.
class AnnouncedLength {
 public:
  AnnouncedLength() = default;
  explicit AnnouncedLength(int64_t known) : length_(known < 0 ? -1 : known) {}
  // -1 until an answer announced one.
  int64_t Get() const { return length_.load(std::memory_order_acquire); }
  // Takes an answer's length (-1: it announced none). Empty when it agrees with what is known
  // (or is the first); otherwise why not, ending with the URL.
  std::string Take(int64_t length, const std::string& url);
  // What an answer announces of the whole file: the Content-Length of a 200 (or of the answer
  // to HEAD), the size in a 206's Content-Range; -1 for anything else.
  static int64_t Of(long responseCode, const std::vector<std::pair<std::string, std::string>>& headers);

 private:
  std::atomic<int64_t> length_{-1};
};

class UtilityWeb {
 public:
  using BytesAction = std::function<void(const std::vector<uint8_t>&)>;
  using TextAction = std::function<void(const std::string&)>;
  using BoolAction = std::function<void(bool)>;
  using ProgressAction = std::function<void(float)>;
  using AssetPackAction = std::function<void(std::shared_ptr<engine::AssetPack>)>;
  using ResultAction = std::function<void(bool, const std::string&)>;
  using TextureAction = std::function<void(bool, std::shared_ptr<engine::Texture>)>;
  using DateTimeAction = std::function<void(const DateTime&)>;

  UtilityWeb() = delete;

  // One GET of `path` (an http, https or file URL; an absolute local path is read as a file
  // URL). Logs the path when logging is on. ac gets the body of a 2xx answer; on failure errAc
  // gets the request's error text (for a 3xx or 1xx answer, which carries no content, a text
  // naming its code), which is logged as an error when logging is on.
  static engine::Routine LoadBytes(std::string path, BytesAction ac, TextAction errAc);
  // As LoadBytes, with the body as UTF-8 text (a leading byte-order mark stays in it).
  static engine::Routine LoadFileContent(std::string path, TextAction ac, TextAction errAc);

  // GETs url (time-out 3,100 s), reporting progressAc(fraction) every frame while it runs;
  // then replaces filePath with the whole body (an empty body gives an empty file), calls
  // progressAc(1) and ac(true). On failure: the error "下载出错：" + url + "\n" + error,
  // progressAc(0) and ac(false); the file is left as it was. The body goes to the part file
  // as it arrives and is moved onto filePath when whole, both on the network thread, so
  // neither memory nor the frame carries it.
  static engine::Routine DownloadWebRequestProgress(std::string url, std::string filePath, BoolAction ac, ProgressAction progressAc);
  // The same, with the failure line written at `failureLevel` (the bulk downloader warns),
  // the request carried out as one of `group`'s when one is given, and the file's length
  // held to `length` (which the first answer fills in) when one is given.
  static engine::Routine _DownloadToFile(std::string url, std::string filePath, BoolAction ac, ProgressAction progressAc,
                                         engine::LogType failureLevel, std::shared_ptr<engine::WebTransferGroup> group = nullptr,
                                         std::shared_ptr<AnnouncedLength> length = nullptr);

  // Loads an asset pack from the stream on the engine's pack loader and hands it to ac. A pack
  // that cannot be loaded is not handed on: "解压ab出错：" + the stream's file path is logged
  // when logging is on, and the loader's reason (naming the file) always as a warning. The
  // stream must stay open until the routine ends; it is not closed here.
  static engine::Routine AsyncLoadAB(Tavrel::FileStreamEx& fileStream, AssetPackAction ac);
  // The same for a plain file stream opened on filePath.
  static engine::Routine AsyncLoadAB(std::istream& fileStream, std::string filePath, AssetPackAction ac);

  // One request to the app's web API: method and raw UTF-8 body (when data is not empty),
  // "Content-Type: application/json", "Authorization" with token and "x-channel" with channel
  // when given, "x-ver" (AppConfig::ShowVer) and "x-device" (AppConfig::ResVer) when set,
  // time-out 10 s. Code 200 with the whole body: callback(true, body). Anything else (a 200
  // whose body was cut short, stalled or passed the body limit among them): callback(false,
  // the error text, "Request timeout" for a time-out, empty when there is none).
  static engine::Routine Http_GetInfo(std::string url, std::string method, std::string data, std::string token, std::string channel,
                                      ResultAction callback);

  // GETs a picture (PNG or JPEG, decoded on a worker within the picture limits): code 200 with
  // a whole body that decodes gives callback(true, a readable texture); anything else
  // callback(false, null) and a warning naming the URL and why.
  static engine::Routine GetTexture(std::string sp_url, TextureAction callback);

  // GETs the web time source (a deployment setting) and hands its "Date" answer header, read
  // as local time, to ac; errAC gets the request's error text, or
  // "没有获取到key为DATE对应的Value值..." when the answer has no date.
  static engine::Routine _GetWebTime(DateTimeAction ac, TextAction errAC);
  // The web time as a Unix second in decimal text, through _GetWebTime on the main-thread
  // helper. Failures reach errAC with _GetWebTime's text (or why the time cannot be a stamp).
  static void GetWebTimeStamp(TextAction timeStampAC, TextAction errAC);
  // The vendor edition's content location: the web time stamp, then _GetTimeStampReturn.
  static void GetQuendaResURL(TextAction urlReturnAC, TextAction errAC);
  // Asks the vendor resource service (signed with the vendor key) for the build channel's
  // version file and hands urlReturnAC its URL without "/version.txt". An unusable answer (one
  // whose URL is not http or https among them) or a failed read: the warning
  // "获取Quenda资源版本文件失败！！！" + the answer or error, and errAC("network err").
  static void _GetTimeStampReturn(std::string timeStamp, TextAction urlReturnAC, TextAction errAC);
  // The signed request URL of _GetTimeStampReturn.
  static std::string _QuendaResRequestURL(const std::string& timeStamp);

  // Sends the request; the text of a failure to send ("request could not be sent: ..."), empty
  // when it went out.
  static std::string SendRequest(const std::shared_ptr<engine::WebRequest>& request);
  // True when a path climbs out of the folder it names (a ".." component).
  static bool EscapesItsFolder(const std::string& path);
  // Why a downloader must not write to filePath, empty when it may: an empty path, a ".."
  // part, or (inside the content folder, ResPath) a folder or the file that is a symbolic
  // link, which a list from outside or a planted link could otherwise aim anywhere. Needs a
  // running engine.
  static std::string CheckDestination(const std::string& filePath);
  // Where a download into filePath is written until it is complete: a short hidden name made
  // from the file's name, in the same folder (so the move is a rename), which fits wherever
  // the destination's name fits and never is the name of another destination.
  static std::string PartFilePath(const std::string& filePath);
  // Creates the folder a file goes into (with missing parents); a failure shows when the file
  // is opened.
  static void MakeFolderOf(const std::string& filePath);
  // Moves the finished PartFilePath(filePath) onto filePath, replacing what was there; an error
  // text naming both when it cannot, empty on success.
  static std::string FinishPartFile(const std::string& filePath);
  // The file's size in bytes; -1 when there is no such file.
  static int64_t FileSize(const std::string& path);

  // The start of the downloaders' failure lines.
  static constexpr const char* kDownloadError = "下载出错：";
};

}  // namespace Common
