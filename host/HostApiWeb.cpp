// The web and content loading members of the host interface: the helper class's loaders
// (AsyncLoadAB, GetTexture, Http_GetInfo, GetQuendaResURL), the content stream FileStreamEx,
// asset packs and web requests. The C# side is script/HostApi/Web*.cs.
//
// The loaders that are routines are built when the layer calls them and start on the
// main-thread helper when the layer first steps the routine it got (as a rule by handing it to
// CoroutineHelper.DoCoroutine); the layer's routine then waits until the host's is done. Their
// callbacks run on the main thread; one that throws is logged with its managed trace and the
// routine ends as it would have. Objects the layer holds (streams, packs, requests, routines)
// are numbers in tables of their own (HostApiWebHandles.h); what the layer's finalizer lets go
// is freed on the main thread.
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "content/FileStreamEx.h"
#include "engine/Log.h"
#include "engine/Utf16.h"
#include "engine/WebRequest.h"
#include "engine/assets/AssetPack.h"
#include "engine/assets/ImageDecode.h"
#include "engine/script/SceneRefs.h"
#include "host/HostApi.h"
#include "host/HostApiWebHandles.h"
#include "host/HostApiWidget.h"
#include "scheduling/CoroutineHelper.h"
#include "util/UtilityWeb.h"

namespace Tavrel {

namespace {

using engine::Member;
using engine::MemberFailure;
using engine::MemberThreads;
using engine::ScriptAction;

// Main-thread objects the finalizer thread let go of: freed at the next main-thread member.
template <class T>
class MainThreadHandles : public HostHandles<T> {
 public:
  using HostHandles<T>::HostHandles;
  void ReleaseLater(int64_t id) {
    std::lock_guard<std::mutex> lock(releasedLock_);
    released_.push_back(id);
  }
  void FreeReleased() {
    std::vector<int64_t> ids;
    {
      std::lock_guard<std::mutex> lock(releasedLock_);
      ids.swap(released_);
    }
    for (int64_t id : ids) this->Remove(id);
  }
  std::shared_ptr<T> Get(int64_t id) {
    FreeReleased();
    return HostHandles<T>::Get(id);
  }
  int64_t Add(std::shared_ptr<T> item) {
    FreeReleased();
    return HostHandles<T>::Add(std::move(item));
  }

 private:
  std::mutex releasedLock_;
  std::vector<int64_t> released_;
};

// Never destroyed: the layer's finalizers may run while the process ends.
template <class T>
MainThreadHandles<T>& Table(const char* kind, size_t limit) {
  static auto* table = new MainThreadHandles<T>(kind, limit);
  return *table;
}

Common::CoroutineHelper& Helper() {
  Common::CoroutineHelper* helper = Common::CoroutineHelper::Instance();
  if (!helper) throw MemberFailure("System.InvalidOperationException", "the host has no main-thread helper yet");
  return *helper;
}

// ---- routines built for the layer -----------------------------------------------------------

struct BuiltRoutine {
  engine::Routine routine;
  bool started = false;
  std::shared_ptr<bool> done = std::make_shared<bool>(false);
};
MainThreadHandles<BuiltRoutine>& Routines() { return Table<BuiltRoutine>("host routine", 4096); }

// Runs `routine` and marks it done however it ends (finished, failed, or stopped with the
// helper's routines).
engine::Routine Tracked(engine::Routine routine, std::shared_ptr<bool> done) {
  struct Mark {
    std::shared_ptr<bool> done;
    ~Mark() { *done = true; }
  } mark{std::move(done)};
  co_await routine;
}

int64_t Build(engine::Routine routine) {
  auto built = std::make_shared<BuiltRoutine>();
  built->routine = std::move(routine);
  return Routines().Add(std::move(built));
}

void StartRoutine(int64_t id) {
  std::shared_ptr<BuiltRoutine> built = Routines().Get(id);
  if (built->started) return;
  built->started = true;
  Helper().DoCoroutine(Tracked(std::move(built->routine), built->done));
}
bool RoutineDone(int64_t id) { return *Routines().Get(id)->done; }
void ReleaseRoutine(int64_t id) { Routines().ReleaseLater(id); }

// ---- content streams -------------------------------------------------------------------------

// A stream with its own lock, so two threads of the layer never read it at once; while an
// asset pack load reads it on the loader's worker, the layer's reads are refused.
struct LockedStream {
  std::mutex mutex;
  std::unique_ptr<FileStreamEx> stream;
  std::atomic<bool> loading{false};
};
HostHandles<LockedStream>& Streams() {
  static auto* table = new HostHandles<LockedStream>("FileStreamEx", 1024);
  return *table;
}

// What the stream's failures are to the layer.
[[noreturn]] void StreamFailure(const std::exception& e) {
  if (const auto* system = dynamic_cast<const std::system_error*>(&e)) {
    const int code = system->code().value();
    if (code == ENOENT) throw MemberFailure("System.IO.FileNotFoundException", e.what());
    if (code == EACCES || code == EPERM) throw MemberFailure("System.UnauthorizedAccessException", e.what());
    throw MemberFailure("System.IO.IOException", e.what());
  }
  if (dynamic_cast<const std::out_of_range*>(&e)) throw MemberFailure("System.ArgumentOutOfRangeException", e.what());
  if (dynamic_cast<const std::invalid_argument*>(&e)) throw MemberFailure("System.ArgumentException", e.what());
  if (dynamic_cast<const std::logic_error*>(&e)) throw MemberFailure("System.InvalidOperationException", e.what());
  throw MemberFailure("System.IO.IOException", e.what());
}

template <class F>
auto WithStream(int64_t id, F&& f) {
  std::shared_ptr<LockedStream> locked = Streams().Get(id);
  if (locked->loading) throw MemberFailure("System.InvalidOperationException", "FileStreamEx: an asset pack load is reading the stream");
  std::lock_guard<std::mutex> lock(locked->mutex);
  try {
    return f(*locked->stream);
  } catch (const MemberFailure&) {
    throw;
  } catch (const std::exception& e) {
    StreamFailure(e);
  }
}

int64_t OpenStream(int32_t up, int32_t down, int32_t maxLength, std::string path, int32_t mode, int32_t access, int32_t share, int32_t bufferSize,
                   bool useAsync) {
  if (mode < 1 || mode > 6) throw MemberFailure("System.ArgumentOutOfRangeException", "FileStreamEx: " + std::to_string(mode) + " is no file mode");
  if (access < 1 || access > 3) throw MemberFailure("System.ArgumentOutOfRangeException", "FileStreamEx: " + std::to_string(access) + " is no file access");
  if (up < 0 || down < 0 || maxLength < 0) {
    throw MemberFailure("System.ArgumentOutOfRangeException", "FileStreamEx: the windows and the length cannot be negative");
  }
  auto locked = std::make_shared<LockedStream>();
  try {
    locked->stream = std::make_unique<FileStreamEx>(up, down, maxLength, std::move(path), static_cast<FileMode>(mode), static_cast<FileAccess>(access),
                                                    static_cast<FileShare>(share), bufferSize, useAsync);
  } catch (const std::exception& e) {
    StreamFailure(e);
  }
  return Streams().Add(std::move(locked));
}
int32_t ReadStream(int64_t id, std::span<uint8_t> buffer, int32_t offset, int32_t count) {
  return WithStream(id, [&](FileStreamEx& s) { return s.Read(buffer, offset, count); });
}
int64_t SeekStream(int64_t id, int64_t offset, int32_t origin) {
  if (origin < 0 || origin > 2) throw MemberFailure("System.ArgumentOutOfRangeException", "FileStreamEx: " + std::to_string(origin) + " is no seek origin");
  return WithStream(id, [&](FileStreamEx& s) { return s.Seek(offset, static_cast<SeekOrigin>(origin)); });
}
int64_t StreamPosition(int64_t id) { return WithStream(id, [](FileStreamEx& s) { return s.Position(); }); }
int64_t StreamLength(int64_t id) { return WithStream(id, [](FileStreamEx& s) { return s.Length(); }); }
std::string StreamPath(int64_t id) { return WithStream(id, [](FileStreamEx& s) { return s.filePath; }); }
// Closing a stream an asset pack load is reading waits for the load to end (it closes then).
void CloseStream(int64_t id) {
  std::shared_ptr<LockedStream> locked = Streams().Remove(id);
  if (!locked || locked->loading) return;
  std::lock_guard<std::mutex> lock(locked->mutex);
  locked->stream->Close();
}

// ---- asset packs -----------------------------------------------------------------------------

MainThreadHandles<engine::AssetPack>& Packs() { return Table<engine::AssetPack>("AssetBundle", 1024); }

// The pack's number for the layer; 0 for none.
int64_t Handed(std::shared_ptr<engine::AssetPack> pack) { return pack ? Packs().Add(std::move(pack)) : 0; }

int64_t LoadPackFromMemory(std::span<const uint8_t> bytes, std::string what) {
  try {
    return Handed(engine::AssetPack::LoadFromMemory(bytes, what));
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("AssetBundle: ") + e.what());
    return 0;
  }
}

int64_t PackFromFile(std::string path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    engine::Debug::LogError("AssetBundle: " + path + " cannot be read: " + ec.message());
    return 0;
  }
  if (size > engine::PictureLimits::Current().maxPackBytes) {
    engine::Debug::LogError("AssetBundle: " + path + " is " + std::to_string(size) + " bytes, larger than a pack may be");
    return 0;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    engine::Debug::LogError("AssetBundle: " + path + " cannot be read");
    return 0;
  }
  return LoadPackFromMemory(bytes, path);
}
int64_t PackFromMemory(std::span<const uint8_t> bytes) { return LoadPackFromMemory(bytes, "a pack in memory"); }

std::string PackName(int64_t id) { return Packs().Get(id)->Name(); }
std::string PackAssetNames(int64_t id) {
  std::string names;
  for (const std::string& name : Packs().Get(id)->GetAllAssetNames()) names += (names.empty() ? "" : "\n") + name;
  return names;
}
bool PackContains(int64_t id, std::string name) { return Packs().Get(id)->Contains(name); }
// 1 texture, 2 text, 0 none.
int32_t PackAssetKind(int64_t id, std::string name) {
  const std::shared_ptr<engine::AssetPack> pack = Packs().Get(id);
  if (!pack->Contains(name)) return 0;
  return pack->LoadText(name) ? 2 : 1;
}
TextureRef* PackTexture(int64_t id, std::string name) { return MakeTextureRef(Packs().Get(id)->LoadTexture(name)); }
std::vector<uint8_t> PackText(int64_t id, std::string name) {
  const std::shared_ptr<engine::PackText> text = Packs().Get(id)->LoadText(name);
  if (!text) throw MemberFailure("System.ArgumentException", "AssetBundle: the pack holds no text named \"" + name + "\"");
  return text->bytes;
}
void UnloadPack(int64_t id) {
  if (std::shared_ptr<engine::AssetPack> pack = Packs().Remove(id)) pack->Unload();
}
void ReleasePack(int64_t id) { Packs().ReleaseLater(id); }

// ---- the helper class's loaders --------------------------------------------------------------

// The loader's pack as the layer's number. (Routines here build what they await before the
// co_await: a temporary with a destructor inside a co_await expression is destroyed twice by
// this compiler.)
Common::UtilityWeb::AssetPackAction HandOver(std::function<void(int64_t)> action) {
  return [action = std::move(action)](std::shared_ptr<engine::AssetPack> pack) {
    if (action) action(Handed(std::move(pack)));
  };
}

// The stream is the loader's until the load ends.
engine::Routine LoadFromStream(std::shared_ptr<LockedStream> locked, std::function<void(int64_t)> action) {
  struct Release {
    LockedStream* locked;
    ~Release() { locked->loading = false; }
  } release{locked.get()};
  {
    std::lock_guard<std::mutex> lock(locked->mutex);
    locked->loading = true;
  }
  engine::Routine load = Common::UtilityWeb::AsyncLoadAB(*locked->stream, HandOver(std::move(action)));
  co_await std::move(load);
}

engine::Routine LoadFromPlain(std::shared_ptr<std::istream> stream, std::string path, std::function<void(int64_t)> action) {
  engine::Routine load = Common::UtilityWeb::AsyncLoadAB(*stream, std::move(path), HandOver(std::move(action)));
  co_await std::move(load);
}

int64_t AsyncLoadAB(int64_t streamId, ScriptAction<int64_t> ac) {
  return Build(LoadFromStream(Streams().Get(streamId), engine::MakeHostAction<int64_t>(std::move(ac), "AsyncLoadAB action")));
}

int64_t AsyncLoadABBytes(std::span<const uint8_t> bytes, std::string path, ScriptAction<int64_t> ac) {
  auto stream = std::make_shared<std::istringstream>(std::string(bytes.begin(), bytes.end()));
  return Build(LoadFromPlain(std::move(stream), std::move(path), engine::MakeHostAction<int64_t>(std::move(ac), "AsyncLoadAB action")));
}

// A file stream of the layer's: the host reads the file from `position` on the pack loader's
// worker, within the pack limit, instead of the layer copying it whole into memory first.
int64_t AsyncLoadABFile(std::string path, int64_t position, ScriptAction<int64_t> ac) {
  auto stream = std::make_shared<std::ifstream>(path, std::ios::binary);
  if (!*stream) engine::Debug::LogWarning("AsyncLoadAB: " + path + " cannot be read");
  stream->seekg(position < 0 ? 0 : position);
  return Build(LoadFromPlain(std::move(stream), std::move(path), engine::MakeHostAction<int64_t>(std::move(ac), "AsyncLoadAB action")));
}

int64_t HttpGetInfo(std::string url, std::string method, std::string data, std::string token, std::string channel,
                    ScriptAction<bool, std::string> callback) {
  auto action = engine::MakeHostAction<bool, std::string>(std::move(callback), "Http_GetInfo callback for " + url);
  // The layer gets the answer as a managed string: one that is no UTF-8 text is a failure it sees.
  auto answer = [action, url](bool ok, const std::string& text) {
    if (!action) return;
    if (ok) {
      try {
        engine::Utf8ToUtf16(text, engine::BadText::Refuse);
      } catch (const engine::TextError& e) {
        const std::string error = std::string("the answer holds ") + e.what() + ", so it is no text: " + url;
        engine::Debug::LogWarning("Http_GetInfo: " + error);
        action(false, error);
        return;
      }
    }
    action(ok, text);
  };
  return Build(Common::UtilityWeb::Http_GetInfo(std::move(url), std::move(method), std::move(data), std::move(token), std::move(channel),
                                                std::move(answer)));
}

int64_t GetTexture(std::string url, ScriptAction<bool, int64_t> callback) {
  auto action = engine::MakeHostAction<bool, int64_t>(std::move(callback), "GetTexture callback for " + url);
  return Build(Common::UtilityWeb::GetTexture(std::move(url), [action](bool ok, std::shared_ptr<engine::Texture> texture) {
    if (action) action(ok, engine::SceneRefs::Export(MakeTextureRef(std::move(texture))));
  }));
}

void GetQuendaResURL(ScriptAction<std::string> urlReturnAC, ScriptAction<std::string> errAC) {
  auto found = engine::MakeHostAction<std::string>(std::move(urlReturnAC), "GetQuendaResURL action");
  auto failed = engine::MakeHostAction<std::string>(std::move(errAC), "GetQuendaResURL failure action");
  Helper();
  Common::UtilityWeb::GetQuendaResURL([found](const std::string& url) { if (found) found(url); },
                                      [failed](const std::string& error) { if (failed) failed(error); });
}

// ---- web requests ----------------------------------------------------------------------------

MainThreadHandles<engine::WebRequest>& Requests() { return Table<engine::WebRequest>("WebRequest", 1024); }
constexpr size_t kMaxRequestBody = size_t{64} << 20;

int64_t CreateRequest(std::string method, std::string url) {
  if (const std::string why = engine::CheckUrl(url); !why.empty()) throw MemberFailure("System.ArgumentException", "WebRequest: " + why);
  if (!engine::CheckHeaderField(method, "").empty()) throw MemberFailure("System.ArgumentException", "WebRequest: \"" + method + "\" is not an HTTP method");
  return Requests().Add(std::make_shared<engine::WebRequest>(std::move(method), std::move(url)));
}
void SetRequestHeader(int64_t id, std::string name, std::string value) {
  try {
    Requests().Get(id)->SetRequestHeader(std::move(name), std::move(value));
  } catch (const std::invalid_argument& e) {
    throw MemberFailure("System.ArgumentException", std::string("WebRequest: ") + e.what());
  }
}
void SetRequestBody(int64_t id, std::span<const uint8_t> body) {
  if (body.size() > kMaxRequestBody) {
    throw MemberFailure("System.ArgumentOutOfRangeException", "WebRequest: a body of " + std::to_string(body.size()) + " bytes is larger than the " +
                                                                  std::to_string(kMaxRequestBody) + " bytes a request may send");
  }
  Requests().Get(id)->SetBody(std::vector<uint8_t>(body.begin(), body.end()));
}
void SetRequestTimeout(int64_t id, double seconds) {
  if (std::isnan(seconds)) throw MemberFailure("System.ArgumentException", "WebRequest: the time-out is not a number");
  Requests().Get(id)->SetTimeout(seconds);
}
void SendRequest(int64_t id) {
  std::shared_ptr<engine::WebRequest> request = Requests().Get(id);
  if (request->IsSent()) throw MemberFailure("System.InvalidOperationException", "WebRequest: the request was sent already");
  if (const std::string failure = Common::UtilityWeb::SendRequest(request); !failure.empty()) throw MemberFailure("System.InvalidOperationException", failure);
}
bool RequestDone(int64_t id) { return Requests().Get(id)->IsDone(); }
std::string RequestError(int64_t id) { return Requests().Get(id)->Error(); }
int64_t ResponseCode(int64_t id) { return Requests().Get(id)->ResponseCode(); }
// As the body reads as text: bytes that are not UTF-8 become U+FFFD.
std::string ResponseText(int64_t id) {
  return engine::Utf16ToUtf8(engine::Utf8ToUtf16(Requests().Get(id)->Text(), engine::BadText::Replace), engine::BadText::Replace);
}
std::vector<uint8_t> ResponseBody(int64_t id) { return Requests().Get(id)->Body(); }
std::string ResponseHeader(int64_t id, std::string name) { return Requests().Get(id)->GetResponseHeader(name); }
float RequestProgress(int64_t id) { return Requests().Get(id)->DownloadProgress(); }
void AbortRequest(int64_t id) { Requests().Get(id)->Abort(); }
// Dispose: aborts a request still running (the transport lets go of it in the next frame).
void DisposeRequest(int64_t id) {
  if (std::shared_ptr<engine::WebRequest> request = Requests().Remove(id)) request->Abort();
}
void ReleaseRequest(int64_t id) { Requests().ReleaseLater(id); }

}  // namespace

std::vector<engine::NativeMember> HostApiWebMembers() {
  return {
      // Routines the host built for the layer.
      Member<&StartRoutine>("Common.HostRoutine", "NativeStart", "id"),
      Member<&RoutineDone>("Common.HostRoutine", "NativeDone", "id"),
      Member<&ReleaseRoutine, MemberThreads::Any>("Common.HostRoutine", "NativeRelease", "id"),

      // The helper class's loaders.
      Member<&AsyncLoadAB>("Common.UtilityScript", "NativeAsyncLoadAB", "fileStream, ac"),
      Member<&AsyncLoadABBytes>("Common.UtilityScript", "NativeAsyncLoadABBytes", "bytes, filePath, ac"),
      Member<&AsyncLoadABFile>("Common.UtilityScript", "NativeAsyncLoadABFile", "filePath, position, ac"),
      Member<&HttpGetInfo>("Common.UtilityScript", "NativeHttpGetInfo", "url, method, data, token, channel, callback"),
      Member<&GetTexture>("Common.UtilityScript", "NativeGetTexture", "sp_url, callback"),
      Member<&GetQuendaResURL>("Common.UtilityScript", "NativeGetQuendaResURL", "urlReturnAC, errAC"),

      // The content stream: any thread, one at a time per stream.
      Member<&OpenStream, MemberThreads::Any>("Tavrel.FileStreamEx", "NativeOpen", "up, down, maxLength, path, mode, access, share, bufferSize, useAsync"),
      Member<&ReadStream, MemberThreads::Any>("Tavrel.FileStreamEx", "NativeRead", "id, buffer, offset, count"),
      Member<&SeekStream, MemberThreads::Any>("Tavrel.FileStreamEx", "NativeSeek", "id, offset, origin"),
      Member<&StreamPosition, MemberThreads::Any>("Tavrel.FileStreamEx", "NativePosition", "id"),
      Member<&StreamLength, MemberThreads::Any>("Tavrel.FileStreamEx", "NativeLength", "id"),
      Member<&StreamPath, MemberThreads::Any>("Tavrel.FileStreamEx", "NativePath", "id"),
      Member<&CloseStream, MemberThreads::Any>("Tavrel.FileStreamEx", "NativeClose", "id"),

      // Asset packs.
      Member<&PackFromFile>("Engine.AssetBundle", "NativeLoadFromFile", "path"),
      Member<&PackFromMemory>("Engine.AssetBundle", "NativeLoadFromMemory", "binary"),
      Member<&PackName>("Engine.AssetBundle", "NativeName", "id"),
      Member<&PackAssetNames>("Engine.AssetBundle", "NativeAssetNames", "id"),
      Member<&PackContains>("Engine.AssetBundle", "NativeContains", "id, name"),
      Member<&PackAssetKind>("Engine.AssetBundle", "NativeAssetKind", "id, name"),
      Member<&PackTexture>("Engine.AssetBundle", "NativeLoadTexture", "id, name"),
      Member<&PackText>("Engine.AssetBundle", "NativeLoadText", "id, name"),
      Member<&UnloadPack>("Engine.AssetBundle", "NativeUnload", "id"),
      Member<&ReleasePack, MemberThreads::Any>("Engine.AssetBundle", "NativeRelease", "id"),

      // Web requests.
      Member<&CreateRequest>("Engine.WebRequest", "NativeCreate", "method, url"),
      Member<&SetRequestHeader>("Engine.WebRequest", "NativeSetHeader", "id, name, value"),
      Member<&SetRequestBody>("Engine.WebRequest", "NativeSetBody", "id, body"),
      Member<&SetRequestTimeout>("Engine.WebRequest", "NativeSetTimeout", "id, seconds"),
      Member<&SendRequest>("Engine.WebRequest", "NativeSend", "id"),
      Member<&RequestDone>("Engine.WebRequest", "NativeIsDone", "id"),
      Member<&RequestError>("Engine.WebRequest", "NativeError", "id"),
      Member<&ResponseCode>("Engine.WebRequest", "NativeResponseCode", "id"),
      Member<&ResponseText>("Engine.WebRequest", "NativeText", "id"),
      Member<&ResponseBody>("Engine.WebRequest", "NativeBody", "id"),
      Member<&ResponseHeader>("Engine.WebRequest", "NativeResponseHeader", "id, name"),
      Member<&RequestProgress>("Engine.WebRequest", "NativeProgress", "id"),
      Member<&AbortRequest>("Engine.WebRequest", "NativeAbort", "id"),
      Member<&DisposeRequest>("Engine.WebRequest", "NativeDispose", "id"),
      Member<&ReleaseRequest, MemberThreads::Any>("Engine.WebRequest", "NativeRelease", "id"),
  };
}

}  // namespace Tavrel
