#include "input/resolve_name.h"

#include "input/probe.h"

namespace morvik {

std::optional<std::string> resolveInputName(std::string_view givenName, HostFiles& files) {
  std::string_view bareName = givenName;
  if (bareName.starts_with('"')) bareName.remove_prefix(1);
  if (bareName.ends_with('"')) bareName.remove_suffix(1);
  if (bareName.find_first_of(":\\") != std::string_view::npos) return std::nullopt;

  std::string shortName = files.findShortName(std::string(bareName));
  // No match is not a refusal: the typed name goes back without having been opened here.
  if (shortName.empty()) return std::string(bareName);
  // The name found on disk is held to the same rule as the one typed.
  if (shortName.find_first_of(":\\") != std::string::npos) return std::nullopt;
  return shortName;
}

std::optional<std::string> findOptionInput(const std::string& path, HostFiles& files) {
  // probeInput gives a value on failure, so an empty result means the path opened.
  if (!probeInput(path, files)) return path;
  std::string found = files.findShortName(path);
  // A name that was found must still open; the reason for either failure is dropped.
  if (found.empty() || probeInput(found, files)) return std::nullopt;
  return found;
}

}  // namespace morvik
