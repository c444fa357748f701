// The server's content tree as the publisher writes it, so that a plain web server can serve
// it (and tests and the demo make their content with the same code the publisher runs):
//
// Standard layout, below ROOT:
//   PLATFORM/V/Data/version.txt   version file: line 1 V, line 5 the display version, line 6
//                                 the file map of the content folder
//   PLATFORM/V/Data/PATH          every file of the content folder
// An app built for version A reads PLATFORM/A/Data/version.txt first and goes on with the
// version its line 1 names; publishing V writes that file of V itself, and WriteRedirect points
// an older A at a newer V (the apps built for A then show that they are out of date).
// Vendor layout, below ROOT:
//   quenda/CHANNEL/MapVersion/A/version.txt   map-version file: line 3 R, line 9 the video version
//   VENDORBASE/R/1003/10033                   version file (as above)
//   VENDORBASE/R/PATH                         every file of the content folder
// where CHANNEL is android, ios or tv, and VENDORBASE the folder whose URL + "/version.txt" the
// vendor resource service names.
// Inner version file (packed with the app): line 1 date, 3 resource, 5 inner, 7 display version.
//
// Publishing into a tree that already holds a version keeps the entries of the files whose
// size and SHA-256 did not change; a changed or new file gets the next stamp. Every entry
// carries the size (field 3) and the SHA-256 (field 4).
//
// Failures throw std::runtime_error with one line naming the file. Files are written through a
// temporary file and a rename, the version file last, so a server never lists a file that is
// not there yet.
// Thread rules: none shared; one publish at a time per tree.
#pragma once

#include <filesystem>
#include <string>

namespace Tavrel::ContentTree {

struct Versions {
  std::string dateVer = "0";
  std::string resVer;  // V (standard) or R (vendor)
  std::string innerVer = "0";
  std::string showVer;
};

// The version file text for the files of `contentFolder` (all regular files below it, paths
// with "/", in name order), keeping the entries of `previousVersionFile` (a path; may not
// exist) for unchanged files. Lines: 0 date, 1 resource, 2 inner, 3 and 4 empty, 5 display
// version, 6 the file map.
std::string VersionFileFor(const std::filesystem::path& contentFolder, const std::filesystem::path& previousVersionFile, const Versions& v);

// Writes the standard layout's version V (v.resVer) of `contentFolder` below root/platform.
void PublishStandard(const std::filesystem::path& contentFolder, const std::filesystem::path& root, const std::string& platform,
                     const Versions& v);
// Points the apps built for `fromVer` at `toVer`: root/platform/fromVer/Data/version.txt whose
// line 1 is toVer (its other lines those of toVer's version file).
void WriteRedirect(const std::filesystem::path& root, const std::string& platform, const std::string& fromVer, const std::string& toVer);

// Writes the vendor layout: the map-version file for apps built for `appResVer` naming v.resVer,
// and the content below root/vendorBase/v.resVer.
void PublishVendor(const std::filesystem::path& contentFolder, const std::filesystem::path& root, const std::string& channel,
                   const std::string& appResVer, const std::string& vendorBase, const std::string& videoVer, const Versions& v);

// The inner version file's text.
std::string InnerVersionText(const Versions& v);

// Writes bytes through a temporary file beside `path` and a rename, creating its folder.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace Tavrel::ContentTree
