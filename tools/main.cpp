// tavrel-publish: the content team's publisher.
//   tavrel-publish keygen --private FILE [--public-hex]
//   tavrel-publish public-key --key FILE
//   tavrel-publish game-layer --settings FILE --key FILE --assembly DLL --symbols PDB --out FOLDER
//                             --layer-version V --flavour none|test|stable|release
//   tavrel-publish store --settings FILE --table a|b --up N --down N --in FILE --out FILE
//   tavrel-publish tree --in FOLDER --out ROOT --res-ver V --show-ver S [--platform P] [--date-ver D] [--inner-ver I]
//                       [--outdates A...]
//   tavrel-publish vendor-tree --in FOLDER --out ROOT --channel android|ios|tv --app-res-ver A --res-ver R
//                              --vendor-base PATH --show-ver S [--video-ver X] [--date-ver D] [--inner-ver I]
//   tavrel-publish inner-version --out FILE --res-ver V --show-ver S [--date-ver D] [--inner-ver I]
// Exit status: 0 done, 1 the step failed (one line on standard error), 2 wrong usage.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/ContentTree.h"
#include "tools/Publisher.h"
#include "tools/SigningKey.h"

namespace {

using namespace Tavrel::Publish;

// Run repeats these option names in the sets it gives to Parse, and an option listed here but
// absent there is refused as unknown. The text goes to standard output when help is asked for and
// to standard error after a usage error.
constexpr char kUsage[] =
    "usage:\n"
    "  tavrel-publish keygen --private FILE [--public-hex]\n"
    "      make a key pair; the private key goes to FILE (which must not exist), the public key\n"
    "      (64 hex digits, the host's setting) to standard output\n"
    "  tavrel-publish public-key --key FILE\n"
    "      print the public key of a private key file\n"
    "  tavrel-publish game-layer --settings FILE --key FILE --assembly DLL --symbols PDB --out FOLDER\n"
    "                            --layer-version V --flavour none|test|stable|release\n"
    "      write FOLDER/Data/1003/10031 (assembly), FOLDER/Data/1003/10032 (symbols), both stored\n"
    "      with table A, and FOLDER/Data/1003/layer.manifest (the layer's version V and both\n"
    "      files' sizes and SHA-256, signed); the development key signs for none and test only\n"
    "  tavrel-publish store --settings FILE --table a|b --up N --down N --in FILE --out FILE\n"
    "      store one file with the given head size and tail parameter through a table\n"
    "  tavrel-publish tree --in FOLDER --out ROOT --res-ver V --show-ver S [--platform Android|IOS|Windows]\n"
    "                      [--date-ver D] [--inner-ver I] [--outdates A[,A...]]\n"
    "      publish the files of FOLDER (the content's Data folder) as version V of the standard layout:\n"
    "      ROOT/P/V/Data/version.txt with the file map (stamp, size, SHA-256 of each file) and the\n"
    "      files beside it; entries of unchanged files stay as they were; --outdates points the apps\n"
    "      built for each A at V, so they show that they are out of date\n"
    "  tavrel-publish vendor-tree --in FOLDER --out ROOT --channel android|ios|tv --app-res-ver A --res-ver R\n"
    "                             --vendor-base PATH --show-ver S [--video-ver X] [--date-ver D] [--inner-ver I]\n"
    "      publish FOLDER in the vendor layout: ROOT/quenda/CHANNEL/MapVersion/A/version.txt naming R and X,\n"
    "      ROOT/PATH/R/1003/10033 (the version file) and the files below ROOT/PATH/R\n"
    "  tavrel-publish inner-version --out FILE --res-ver V --show-ver S [--date-ver D] [--inner-ver I]\n"
    "      write the inner version file packed with the app (InnerVersion.txt)\n";

// Not derived from std::exception, so main can tell a wrong command line (status 2, with the usage
// text) from a failed step (status 1).
struct UsageError {
  std::string what;
};

// The options after the command: "--name value" pairs, and the flags named in `flags`.
struct Options {
  // Keyed by the name without its dashes. An option given twice keeps its last value.
  std::map<std::string, std::string> values;
  std::set<std::string> flags;

  // The reference points into `values`, so it lasts as long as these options do. An option given
  // with an empty value counts as present; callers that can't use an empty text check for it
  // themselves.
  const std::string& Need(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end()) throw UsageError{"missing --" + name};
    return it->second;
  }
  int32_t NeedInt(const std::string& name) const {
    const std::string& text = Need(name);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12x" gives 12 without an error;
    // only comparing `end` with the end of the text rejects it. An empty text, a leading plus or
    // space, and a number beyond 32 bits are refused through `ec`. A leading minus is accepted.
    if (ec != std::errc() || end != text.data() + text.size()) throw UsageError{"--" + name + " expects a whole number, not \"" + text + "\""};
    return value;
  }
};

// Checks names only: whether a needed option is there shows when Need asks for it, so the order of
// options on the command line is free.
Options Parse(const std::vector<std::string>& args, const std::set<std::string>& names, const std::set<std::string>& flags) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An argument without leading dashes becomes the empty name, which is in none of the sets Run
    // passes, so a stray word ends as an unknown argument.
    const std::string name = a.rfind("--", 0) == 0 ? a.substr(2) : "";
    if (flags.count(name)) {
      o.flags.insert(name);
    } else if (names.count(name)) {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      // Takes the next argument as it stands and moves past it, whatever it starts with, so
      // "--down -5" stores "-5" under "down".
      o.values[name] = args[++i];
    } else {
      throw UsageError{"unknown argument \"" + a + "\""};
    }
  }
  return o;
}

// Returns 0 when the command is done and reports every failure by exception, leaving the exit
// status to main.
int Run(const std::string& command, const std::vector<std::string>& args) {
  if (command == "keygen") {
    const Options o = Parse(args, {"private"}, {"public-hex"});
    const SigningKey key = SigningKey::Generate();
    // Saving comes before any printing: if the file exists or can't be written this throws, and no
    // public key is shown for a private key that was never kept.
    key.SavePem(o.Need("private"));
    // With the flag the hex digits are the whole output, so a script can take it without cutting
    // out the other text.
    if (o.flags.count("public-hex")) {
      std::printf("%s\n", key.PublicKeyHex().c_str());
    } else {
      std::printf("private key written to %s\npublic key (Ed25519, hex): %s\n", o.Need("private").c_str(), key.PublicKeyHex().c_str());
    }
    return 0;
  }
  if (command == "public-key") {
    const Options o = Parse(args, {"key"}, {});
    std::printf("%s\n", SigningKey::LoadPem(o.Need("key")).PublicKeyHex().c_str());
    return 0;
  }
  if (command == "game-layer") {
    const Options o = Parse(args, {"settings", "key", "assembly", "symbols", "out", "layer-version", "flavour"}, {});
    // References into `o`. Asking for them all here reports a missing option before the key or the
    // settings are read.
    const std::string &settings = o.Need("settings"), &keyFile = o.Need("key"), &assembly = o.Need("assembly"),
                      &symbols = o.Need("symbols"), &out = o.Need("out"), &flavour = o.Need("flavour");
    const auto version = Tavrel::LayerVersion::Parse(o.Need("layer-version"));
    if (!version) throw UsageError{"--layer-version expects one to four whole numbers joined by dots, not \"" + o.Need("layer-version") + "\""};
    const SigningKey key = SigningKey::LoadPem(keyFile);
    // Stands before the tables are read and the layer is written, so an exception from this check
    // leaves the output folder as it was.
    CheckKeyForFlavour(key, flavour);
    const ContentTables tables = ReadContentTables(settings);
    PublishGameLayer(assembly, symbols, out, tables.a, key, *version);
    return 0;
  }
  if (command == "store") {
    const Options o = Parse(args, {"settings", "table", "up", "down", "in", "out"}, {});
    const std::string& which = o.Need("table");
    // The later choice treats whatever is not "a" as table B, so other names have to be stopped
    // here.
    if (which != "a" && which != "b") throw UsageError{"--table expects a or b, not \"" + which + "\""};
    const int32_t up = o.NeedInt("up");
    const int32_t down = o.NeedInt("down");
    const std::string &settings = o.Need("settings"), &in = o.Need("in"), &out = o.Need("out");
    const ContentTables tables = ReadContentTables(settings);
    StoreFile(in, out, which == "a" ? tables.a : tables.b, up, down);
    return 0;
  }
  // These three share the version options and their checks; only the last part differs.
  if (command == "tree" || command == "vendor-tree" || command == "inner-version") {
    const bool tree = command == "tree", vendor = command == "vendor-tree";
    // Starts with the names all three accept. The others are added per command, so "--platform"
    // given to inner-version is an unknown argument rather than silently ignored.
    std::set<std::string> names = {"out", "res-ver", "show-ver", "date-ver", "inner-ver"};
    if (tree) names.insert({"in", "platform", "outdates"});
    if (vendor) names.insert({"in", "channel", "app-res-ver", "vendor-base", "video-ver"});
    const Options o = Parse(args, names, {});
    Tavrel::ContentTree::Versions v;
    v.resVer = o.Need("res-ver");
    v.showVer = o.Need("show-ver");
    // Without the option the field keeps the value that Versions starts with.
    if (o.values.count("date-ver")) v.dateVer = o.values.at("date-ver");
    if (o.values.count("inner-ver")) v.innerVer = o.values.at("inner-ver");
    // Covers all four fields, since a break inside a version would split a line of the text built
    // from it.
    for (const std::string* text : {&v.resVer, &v.showVer, &v.dateVer, &v.innerVer})
      if (text->find_first_of("\r\n") != std::string::npos) throw UsageError{"a version holds no line break"};
    // Accepts a value that can serve as one path component: "1.2.3" passes, while "", "..", "a/b"
    // and "a\b" are refused. A slash would otherwise put the files at another depth than the
    // layout expects.
    const auto folderName = [](const std::string& name, const std::string& value) {
      if (value.empty() || value == "." || value == ".." || value.find_first_of("/\\") != std::string::npos)
        throw UsageError{"--" + name + " expects a folder name, not \"" + value + "\""};
    };
    // Applies to inner-version too, although that command makes no folder from it.
    folderName("res-ver", v.resVer);
    if (tree) {
      const std::string platform = o.values.count("platform") ? o.values.at("platform") : "Android";
      if (platform != "Android" && platform != "IOS" && platform != "Windows")
        throw UsageError{"--platform expects Android, IOS or Windows, not \"" + platform + "\""};
      // The version is published before the redirects below are written, so none of them points at
      // a version that isn't there yet.
      Tavrel::ContentTree::PublishStandard(o.Need("in"), o.Need("out"), platform, v);
      if (o.values.count("outdates")) {
        std::string list = o.values.at("outdates");
        size_t start = 0;
        // The comparison includes the end of the list so that an empty last entry is seen. For
        // "1.0," the first pass takes "1.0" and sets start to 4, which equals the size; the second
        // pass takes "" and folderName refuses it. For "1.0,1.1" start becomes 8, past the size of
        // 7, and the loop ends.
        while (start <= list.size()) {
          // Without a further comma find gives npos, the largest size_t, so min picks the end of
          // the list.
          const size_t end = std::min(list.find(',', start), list.size());
          const std::string from = list.substr(start, end - start);
          folderName("outdates", from);
          // The version just published may appear in the list; it is passed over so that it
          // doesn't get a redirect to itself.
          if (from != v.resVer) Tavrel::ContentTree::WriteRedirect(o.Need("out"), platform, from, v.resVer);
          start = end + 1;
        }
      }
    } else if (vendor) {
      const std::string& channel = o.Need("channel");
      if (channel != "android" && channel != "ios" && channel != "tv")
        throw UsageError{"--channel expects android, ios or tv, not \"" + channel + "\""};
      folderName("app-res-ver", o.Need("app-res-ver"));
      const std::string& base = o.Need("vendor-base");
      // Unlike folderName this lets slashes through, as the base may be several folders deep. Two
      // dots in a row are refused anywhere, so "a..b" fails as well as "../a".
      if (base.empty() || base.front() == '/' || base.find("..") != std::string::npos)
        throw UsageError{"--vendor-base expects a relative folder below ROOT, not \"" + base + "\""};
      // The video version is "0" when the option is left out.
      Tavrel::ContentTree::PublishVendor(o.Need("in"), o.Need("out"), channel, o.Need("app-res-ver"), base,
                                         o.values.count("video-ver") ? o.values.at("video-ver") : "0", v);
    } else {
      Tavrel::ContentTree::WriteFile(o.Need("out"), Tavrel::ContentTree::InnerVersionText(v));
    }
    return 0;
  }
  throw UsageError{command.empty() ? "no command given" : "unknown command \"" + command + "\""};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    // Skips the program name and the command. Without a command argc is 1 and both ends are argv +
    // 1, which gives an empty list.
    return Run(command, std::vector<std::string>(argv + (argc > 1 ? 2 : 1), argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "tavrel-publish: %s\n%s", e.what.c_str(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrel-publish: %s\n", e.what());
    return 1;
  }
}
