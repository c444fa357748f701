/*
 * Ends the app, computes MD5 texts and time stamps, reads date texts, copies folders and shortens
 * byte counts. The public functions are thin: the date and folder work is done by helpers in the
 * unnamed namespace. Time functions come in pairs, one that takes the clock or zone from the
 * system and one that is given them, so that a result can be reproduced. Failures differ by
 * function: the digest and the stamp throw, while a date text that cannot be read is logged and
 * gives the minimum date.
 */
#include "util/UtilityScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

#include "device/HandleSDK.h"
#include "engine/CryptoApi.h"
#include "engine/Application.h"
#include "engine/Log.h"

namespace Common {

void UtilityScript::AppQuit() {
  // With a bridge present, leaving is handed to it entirely, and Application::Quit is not called
  // from here.
  if (HandleSDK* bridge = HandleSDK::Instance()) {
    bridge->QuitTo();
    return;
  }
  engine::Debug::LogWarning("AppQuit: there is no device bridge (HandleSDK) to open the health app; the app ends");
  engine::Application::Quit();
}

namespace fs = std::filesystem;

namespace {

// At a local offset of +8 hours the stamp equals Unix time; at offset 0 it is 28800 lower.
constexpr int64_t kStampOriginSeconds = 8 * 3600;  // 1970-01-01 08:00:00 as a wall-clock time

using OffsetAt = std::function<int32_t(int64_t unixSeconds)>;

// The local date-time of the universal instant read from `text`.
DateTime ToLocal(const std::string& text, int64_t utcSeconds, int32_t millisecond, const OffsetAt& localOffsetAt) {
  try {
    // The offset is looked up for this very instant, so a date in summer gets the summer offset
    // even when read in winter.
    return DateTime::FromUnixSeconds(utcSeconds + localOffsetAt(utcSeconds), millisecond);
  } catch (const std::out_of_range&) {
    // Replaces the bare range error with one that names the text.
    throw std::out_of_range("The date text \"" + text + "\" falls outside the years 1 to 9999 in local time");
  }
}

void RemoveAll(std::string& text, std::string_view part) {
  // `part` must not be empty: an empty one is found again at the same place and the loop would not
  // end.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

std::string AsciiUpper(std::string text) {
  // Changes ASCII letters only, so the bytes of multi-byte characters stay as they are and the
  // locale has no influence.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

DateTime FormattingGMT(const std::string& gmt, const OffsetAt& localOffsetAt) {
  DateTime result = DateTime::MinValue();
  try {
    std::string text = gmt;
    std::optional<HttpDateZone> form;
    // "GMT+0800" becomes "+0800", leaving a numeric offset for the parser.
    if (text.find("+0") != std::string::npos) {
      RemoveAll(text, "GMT");
      form = HttpDateZone::Offset;
    }
    // Runs after the removal above and ignores case, so a "gmt" in small letters that survived it
    // switches the form to Gmt.
    if (AsciiUpper(text).find("GMT") != std::string::npos) form = HttpDateZone::Gmt;
    if (form) {
      result = ToLocal(text, ParseHttpDateExact(text, *form), 0, localOffsetAt);
    } else {
      // A text that names its zone is an instant, read as local time; one without a zone is
      // taken as it stands.
      const ParsedDateTime parsed = ParseDateTimeGeneral(text);
      // Subtracting the text's own offset gives the universal time: 10:00 at +02:00 is 08:00
      // universal, to which ToLocal adds the local offset.
      result = parsed.utcOffsetSeconds
                   ? ToLocal(text, parsed.value.ToUnixSeconds() - *parsed.utcOffsetSeconds,
                             parsed.value.millisecond, localOffsetAt)
                   : parsed.value;
    }
  } catch (const std::exception& e) {
    // `result` is assigned only once the whole conversion has succeeded, so after an exception it
    // still holds the minimum date.
    engine::Debug::LogException(e);
    engine::Debug::LogError("时间转换错误...");
  }
  return result;
}

// Component-wise prefix test on normalised absolute paths (symbolic links resolved where the
// path exists), so "/a/b" is inside "/a" but "/ab" is not.
bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
  const auto normal = [](const fs::path& p) -> std::optional<fs::path> {
    std::error_code ec;
    const fs::path absolute = fs::absolute(p, ec);
    if (ec) return std::nullopt;
    fs::path result = fs::weakly_canonical(absolute, ec);
    if (ec) return std::nullopt;
    return result;
  };
  // Both paths go through the same normalisation, or a relative and an absolute spelling of one
  // folder would not match.
  const std::optional<fs::path> outerPath = normal(outer), innerPath = normal(inner);
  if (!outerPath || !innerPath) return false;
  const fs::path& a = *outerPath;
  const fs::path& b = *innerPath;
  auto ai = a.begin(), bi = b.begin();
  for (; ai != a.end(); ++ai) {
    if (ai->empty()) continue;  // a trailing separator
    while (bi != b.end() && bi->empty()) ++bi;
    // Every component of the outer path must be matched in turn. The inner path may go on after
    // that, and equal paths count as inside.
    if (bi == b.end() || *ai != *bi) return false;
    ++bi;
  }
  return true;
}

void CopyTree(const fs::path& source, const fs::path& dest) {
  std::error_code ec;
  if (!fs::is_directory(dest, ec)) {
    fs::create_directories(dest, ec);
    if (ec) engine::Debug::LogError("创建失败：" + dest.string() + " (" + ec.message() + ")");
  }
  std::vector<fs::path> files, folders;
  // The listing is completed before anything is copied. The iterator and copy_file report failures
  // by throwing, so what was copied before that stays in place.
  for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
    if (entry.is_directory())
      folders.push_back(entry.path());
    else if (!entry.path().filename().string().ends_with(".meta"))
      files.push_back(entry.path());
  }
  // Files of the same name are overwritten; others already in the destination are left there.
  for (const fs::path& file : files) fs::copy_file(file, dest / file.filename(), fs::copy_options::overwrite_existing);
  for (const fs::path& folder : folders) CopyTree(folder, dest / folder.filename());
}

}  // namespace

std::string UtilityScript::MD5Encrypt32Small(const std::string& encryptContent) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The length test guards the loop below, which fills exactly 32 characters from 16 bytes.
  if (EVP_Digest(encryptContent.data(), encryptContent.size(), digest, &length, EVP_md5(), nullptr) != 1 ||
      length != 16) {
    char reason[256] = "unknown reason";
    if (const unsigned long code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
    throw std::runtime_error(std::string("MD5Encrypt32Small: the crypto library could not compute MD5: ") + reason);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(32, '0');
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x3a gives "3a", and 0x05 keeps its leading zero.
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0x0f];
  }
  return hex;
}

std::string UtilityScript::GetTimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const int64_t unixSeconds = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
  // Clock reading and offset belong to the same instant.
  return GetTimeStamp(now, DateTime::LocalUtcOffsetSeconds(unixSeconds));
}

std::string UtilityScript::GetTimeStamp(std::chrono::system_clock::time_point now, int32_t localUtcOffsetSeconds) {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<nanoseconds>(now.time_since_epoch());
  // Rounds down even before 1970, so the fraction is never negative.
  const auto whole = floor<seconds>(sinceEpoch);
  const double fraction = static_cast<double>((sinceEpoch - whole).count()) / 1e9;
  const double value =
      static_cast<double>(whole.count() + localUtcOffsetSeconds - kStampOriginSeconds) + fraction;
  // Nearest whole second, ties to even.
  double rounded = std::floor(value);
  const double rest = value - rounded;
  // 2.5 stays at 2, while 3.5 becomes 4.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  // Checked after rounding, which may itself push the value past the limit, and before the cast,
  // which would be undefined outside the range.
  if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
    throw std::overflow_error("GetTimeStamp: " + std::to_string(static_cast<int64_t>(rounded)) +
                              " seconds do not fit a signed 32-bit stamp");
  return std::to_string(static_cast<int32_t>(rounded));
}

DateTime UtilityScript::_FormattingGMT(const std::string& gmt) {
  return FormattingGMT(gmt, DateTime::LocalUtcOffsetSeconds);
}

DateTime UtilityScript::_FormattingGMT(const std::string& gmt, int32_t localUtcOffsetSeconds) {
  // The given offset applies to every instant, whatever the date.
  return FormattingGMT(gmt, [localUtcOffsetSeconds](int64_t) { return localUtcOffsetSeconds; });
}

void UtilityScript::CopyFolder(const std::string& sourcePath, const std::string& destPath) {
  std::error_code ec;
  if (!fs::is_directory(sourcePath, ec)) {
    engine::Debug::LogError("源目录不存在：" + sourcePath);
    return;
  }
  // Copying a folder into itself would copy its own copies again, level after level.
  if (IsSameOrInside(destPath, sourcePath)) {
    engine::Debug::LogError("CopyFolder: the destination " + destPath + " is the source folder " + sourcePath +
                            " or inside it; nothing copied");
    return;
  }
  CopyTree(sourcePath, destPath);
}

std::string UtilityScript::ConvertToSizeStr(int64_t sizeNum) {
  // 64-bit quotients: a 32-bit one would wrap for counts of 2^61 bytes and more.
  if (const int64_t gb = sizeNum / 1073741824; gb >= 1) return std::to_string(gb) + "GB";
  if (const int64_t mb = sizeNum / 1048576; mb >= 1) return std::to_string(mb) + "MB";
  if (const int64_t kb = sizeNum / 1024; kb >= 1) return std::to_string(kb) + "KB";
  // Counts below 1024 end here, and so do negative ones, whose quotients never reach 1: -2048
  // gives "-2048B".
  return std::to_string(sizeNum) + "B";
}

}  // namespace Common
