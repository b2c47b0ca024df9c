#include "host/desktop/scheme_handlers.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The value of `key` in `group` of a key file, if the group sets it.
struct KeyFile {
  std::string_view text;

  template <class Visit>
  void each(std::string_view group, Visit&& visit) const {
    std::string_view current;
    std::size_t start = 0;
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
};

constexpr std::string_view kEntryGroup = "Desktop Entry";

bool is_hidden(const DesktopEntry& entry) {
  bool hidden = false;
  KeyFile{entry.text}.each(kEntryGroup, [&](std::string_view key, std::string_view value) {
    if (key == "Hidden") hidden = value == "true";
  });
  return hidden;
}

bool contains(const std::vector<std::string>& items, std::string_view item) {
  return std::find(items.begin(), items.end(), item) != items.end();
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
      for (const std::string& id : list.list(group, type)) {
        if (!removed.contains(id) && is_installed(id)) return true;
      }
    }
    for (std::string& id : list.list("Removed Associations", type)) removed.insert(std::move(id));
  }
  return std::any_of(installed.begin(), installed.end(), [&](const DesktopEntry* entry) {
    return !removed.contains(entry->id) &&
           contains(KeyFile{entry->text}.list(kEntryGroup, "MimeType"), type);
  });
}

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A base folder and the search folders after it, from their variables or their defaults.
std::vector<fs::path> base_folders(const char* home_variable, const char* below_home,
                                   const char* dirs_variable, const char* default_dirs) {
  std::vector<fs::path> folders;
  if (const char* set = std::getenv(home_variable); set && *set) {
    folders.emplace_back(set);
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folders.push_back(fs::path(home) / below_home);
  }
  const char* dirs = std::getenv(dirs_variable);
  for (const std::string& folder : split_list(dirs && *dirs ? dirs : default_dirs, ':')) {
    folders.emplace_back(folder);
  }
  return folders;
}

// Every desktop entry under one applications folder; a sub-folder's name joins the id with "-".
void collect_entries(const fs::path& applications, std::vector<DesktopEntry>& entries) {
  std::error_code error;
  fs::recursive_directory_iterator walk(applications, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    if (!walk->is_regular_file(error) || walk->path().extension() != ".desktop") continue;
    std::string id = walk->path().lexically_relative(applications).generic_string();
    std::replace(id.begin(), id.end(), '/', '-');
    entries.push_back({std::move(id), read_text(walk->path())});
  }
}

// The desktop's own lists ("gnome-mimeapps.list") come before the shared one in each folder.
std::vector<std::string> list_names() {
  std::vector<std::string> names;
  const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
  for (const std::string& desktop : split_list(desktops ? desktops : "", ':')) {
    names.push_back(text::ascii_lower(desktop) + "-mimeapps.list");
  }
  names.emplace_back("mimeapps.list");
  return names;
}

}  // namespace

bool has_scheme_handler(std::string_view scheme) {
  const std::vector<fs::path> config =
      base_folders("XDG_CONFIG_HOME", ".config", "XDG_CONFIG_DIRS", "/etc/xdg");
  std::vector<fs::path> applications;
  for (const fs::path& data : base_folders("XDG_DATA_HOME", ".local/share", "XDG_DATA_DIRS",
                                           "/usr/local/share:/usr/share")) {
    applications.push_back(data / "applications");
  }
  std::vector<fs::path> places = config;
  places.insert(places.end(), applications.begin(), applications.end());

  std::vector<std::string> lists;
  const std::vector<std::string> names = list_names();
  for (const fs::path& place : places) {
    for (const std::string& name : names) {
      std::error_code error;
      if (fs::is_regular_file(place / name, error)) lists.push_back(read_text(place / name));
    }
  }
  std::vector<DesktopEntry> entries;
  for (const fs::path& folder : applications) collect_entries(folder, entries);
  return has_application_for("x-scheme-handler/" + std::string(scheme), lists, entries);
}

}  // namespace morvast_app::host::desktop
