// tavrel-publish: the content team's publisher.
//   tavrel-publish keygen --private FILE [--public-hex]
//   tavrel-publish public-key --key FILE
//   tavrel-publish game-layer --settings FILE --key FILE --assembly DLL --symbols PDB --out FOLDER
//                             --layer-version V --flavour none|test|stable|release
//   tavrel-publish store --settings FILE --table a|b --up N --down N --in FILE --out FILE
// Exit status: 0 done, 1 the step failed (one line on standard error), 2 wrong usage.
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/Publisher.h"
#include "tools/SigningKey.h"

namespace {

using namespace Tavrel::Publish;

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
    "      store one file with the given head size and tail parameter through a table\n";

struct UsageError {
  std::string what;
};

// The options after the command: "--name value" pairs, and the flags named in `flags`.
struct Options {
  std::map<std::string, std::string> values;
  std::set<std::string> flags;

  const std::string& Need(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end()) throw UsageError{"missing --" + name};
    return it->second;
  }
  int32_t NeedInt(const std::string& name) const {
    const std::string& text = Need(name);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) throw UsageError{"--" + name + " expects a whole number, not \"" + text + "\""};
    return value;
  }
};

Options Parse(const std::vector<std::string>& args, const std::set<std::string>& names, const std::set<std::string>& flags) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string name = a.rfind("--", 0) == 0 ? a.substr(2) : "";
    if (flags.count(name)) {
      o.flags.insert(name);
    } else if (names.count(name)) {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      o.values[name] = args[++i];
    } else {
      throw UsageError{"unknown argument \"" + a + "\""};
    }
  }
  return o;
}

int Run(const std::string& command, const std::vector<std::string>& args) {
  if (command == "keygen") {
    const Options o = Parse(args, {"private"}, {"public-hex"});
    const SigningKey key = SigningKey::Generate();
    key.SavePem(o.Need("private"));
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
    const std::string &settings = o.Need("settings"), &keyFile = o.Need("key"), &assembly = o.Need("assembly"),
                      &symbols = o.Need("symbols"), &out = o.Need("out"), &flavour = o.Need("flavour");
    const auto version = Tavrel::LayerVersion::Parse(o.Need("layer-version"));
    if (!version) throw UsageError{"--layer-version expects one to four whole numbers joined by dots, not \"" + o.Need("layer-version") + "\""};
    const SigningKey key = SigningKey::LoadPem(keyFile);
    CheckKeyForFlavour(key, flavour);
    const ContentTables tables = ReadContentTables(settings);
    PublishGameLayer(assembly, symbols, out, tables.a, key, *version);
    return 0;
  }
  if (command == "store") {
    const Options o = Parse(args, {"settings", "table", "up", "down", "in", "out"}, {});
    const std::string& which = o.Need("table");
    if (which != "a" && which != "b") throw UsageError{"--table expects a or b, not \"" + which + "\""};
    const int32_t up = o.NeedInt("up");
    const int32_t down = o.NeedInt("down");
    const std::string &settings = o.Need("settings"), &in = o.Need("in"), &out = o.Need("out");
    const ContentTables tables = ReadContentTables(settings);
    StoreFile(in, out, which == "a" ? tables.a : tables.b, up, down);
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
    return Run(command, std::vector<std::string>(argv + (argc > 1 ? 2 : 1), argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "tavrel-publish: %s\n%s", e.what.c_str(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrel-publish: %s\n", e.what());
    return 1;
  }
}
