#include "host/desktop/scheme_handlers.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "base/ascii.hpp"

namespace morvast_app::host::desktop {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> split_list(std::string_view value, char separator = ';') {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= value.size()) {
    const auto end = std::min(value.find(separator, start), value.size());
    if (const auto item = trimmed(value.substr(start, end - start)); !item.empty()) {
      items.emplace_back(item);
    }
    start = end + 1;
  }
  return items;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// MIME types compare without case.
bool same_type(std::string_view a, std::string_view b) {
  return a.size() == b.size() && text::starts_with_ignoring_ascii_case(a, b);
}

// The value of `key` in `group` of a key file, if the group sets it.
struct KeyFile {
  std::string_view text;

  template <class Visit>
  void each(std::string_view group, Visit&& visit) const {
    std::string_view current;
    // A byte-order mark some editors write is no part of the first line.
    std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (start < text.size()) {
      const auto end = std::min(text.find('\n', start), text.size());
      const std::string_view line = trimmed(text.substr(start, end - start));
      start = end + 1;
      if (line.empty() || line.front() == '#') continue;
      if (line.front() == '[' && line.back() == ']') {
        current = line.substr(1, line.size() - 2);
        continue;
      }
      const auto equals = line.find('=');
      if (current != group || equals == std::string_view::npos) continue;
      visit(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    }
  }

  std::vector<std::string> list(std::string_view group, std::string_view key) const {
    std::vector<std::string> items;
    each(group, [&](std::string_view found, std::string_view value) {
      if (found == key) items = split_list(value);
    });
    return items;
  }

  // The list under a MIME type as key (association lists).
  std::vector<std::string> list_for_type(std::string_view group, std::string_view type) const {
    std::vector<std::string> items;
    each(group, [&](std::string_view found, std::string_view value) {
      if (same_type(found, type)) items = split_list(value);
    });
    return items;
  }
};

constexpr std::string_view kEntryGroup = "Desktop Entry";

bool is_hidden(const DesktopEntry& entry) {
  bool hidden = false;
  KeyFile{entry.text}.each(kEntryGroup, [&](std::string_view key, std::string_view value) {
    if (key == "Hidden") hidden = value == "true";
  });
  return hidden;
}

bool has_type(const std::vector<std::string>& types, std::string_view type) {
  return std::any_of(types.begin(), types.end(),
                     [type](const std::string& found) { return same_type(found, type); });
}

}  // namespace

bool has_application_for(std::string_view type, std::span<const std::string> association_lists,
                         std::span<const DesktopEntry> entries) {
  std::set<std::string, std::less<>> seen;
  std::vector<const DesktopEntry*> installed;
  for (const DesktopEntry& entry : entries) {
    if (seen.insert(entry.id).second && !is_hidden(entry)) installed.push_back(&entry);
  }
  const auto is_installed = [&installed](std::string_view id) {
    return std::any_of(installed.begin(), installed.end(),
                       [id](const DesktopEntry* entry) { return entry->id == id; });
  };

  // A removal hides an association from every less important list and from the entries' own.
  std::set<std::string, std::less<>> removed;
  for (const std::string& text : association_lists) {
    const KeyFile list{text};
    for (const std::string_view group : {"Default Applications", "Added Associations"}) {
      for (const std::string& id : list.list_for_type(group, type)) {
        if (!removed.contains(id) && is_installed(id)) return true;
      }
    }
    for (std::string& id : list.list_for_type("Removed Associations", type)) {
      removed.insert(std::move(id));
    }
  }
  return std::any_of(installed.begin(), installed.end(), [&](const DesktopEntry* entry) {
    return !removed.contains(entry->id) &&
           has_type(KeyFile{entry->text}.list(kEntryGroup, "MimeType"), type);
  });
}

namespace {

namespace fs = std::filesystem;

// The text of a desktop entry or association list, unless it cannot be read or is larger than
// any real one: a huge file planted in a data folder costs neither time nor memory.
std::optional<std::string> read_text(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  const auto size = fs::file_size(path, error);
  if (error || size > kMaxKeyFileBytes) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // No further than the size seen, should the file grow meanwhile.
  std::string text(static_cast<std::size_t>(size), '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(file.gcount()));
  return text;
}

// A base folder and the search folders after it, from their variables or their defaults.
std::vector<fs::path> base_folders(const Environment& environment, std::string_view home_variable,
                                   const char* below_home, std::string_view dirs_variable,
                                   const char* default_dirs) {
  std::vector<fs::path> folders;
  if (const auto set = environment.value(home_variable)) {
    folders.emplace_back(*set);
  } else if (const auto home = environment.value("HOME")) {
    folders.push_back(fs::path(*home) / below_home);
  }
  const auto dirs = environment.value(dirs_variable);
  for (const std::string& folder : split_list(dirs ? *dirs : default_dirs, ':')) {
    folders.emplace_back(folder);
  }
  return folders;
}

// Every desktop entry under `folder` of one applications folder; a sub-folder's name joins the id
// with "-". What cannot be read is skipped and the walk goes on; links to folders are not
// followed, so no loop can hold it.
void collect_entries(const fs::path& applications, const fs::path& folder,
                     std::vector<DesktopEntry>& entries) {
  std::error_code error;
  fs::directory_iterator walk(folder, error);
  for (; !error && walk != fs::directory_iterator(); walk.increment(error)) {
    const fs::path& path = walk->path();
    std::error_code kind_error;
    if (walk->is_directory(kind_error) && !walk->is_symlink(kind_error)) {
      collect_entries(applications, path, entries);
      continue;
    }
    if (path.extension() != ".desktop") continue;
    auto text = read_text(path);
    if (!text) continue;
    std::string id = path.lexically_relative(applications).generic_string();
    std::replace(id.begin(), id.end(), '/', '-');
    entries.push_back({std::move(id), std::move(*text)});
  }
}

// The desktop's own lists ("gnome-mimeapps.list") come before the shared one in each folder.
std::vector<std::string> list_names(const Environment& environment) {
  std::vector<std::string> names;
  const auto desktops = environment.value("XDG_CURRENT_DESKTOP");
  for (const std::string& desktop : split_list(desktops ? *desktops : "", ':')) {
    names.push_back(text::ascii_lower(desktop) + "-mimeapps.list");
  }
  names.emplace_back("mimeapps.list");
  return names;
}

}  // namespace

bool has_scheme_handler(std::string_view scheme, const Environment& environment) {
  const std::vector<fs::path> config =
      base_folders(environment, "XDG_CONFIG_HOME", ".config", "XDG_CONFIG_DIRS", "/etc/xdg");
  std::vector<fs::path> applications;
  for (const fs::path& data : base_folders(environment, "XDG_DATA_HOME", ".local/share",
                                           "XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
    applications.push_back(data / "applications");
  }
  std::vector<fs::path> places = config;
  places.insert(places.end(), applications.begin(), applications.end());

  std::vector<std::string> lists;
  const std::vector<std::string> names = list_names(environment);
  for (const fs::path& place : places) {
    for (const std::string& name : names) {
      if (auto text = read_text(place / name)) lists.push_back(std::move(*text));
    }
  }
  std::vector<DesktopEntry> entries;
  for (const fs::path& folder : applications) collect_entries(folder, folder, entries);
  return has_application_for("x-scheme-handler/" + std::string(scheme), lists, entries);
}

}  // namespace morvast_app::host::desktop
