/*
 * Judges earlier output by file extension alone, and uses that one test both to delete it and to
 * find inputs among it. PrepareOutputFolder does not look at the inputs, so InputAmongOldOutput
 * has to be called first.
 */
#include "app/output_folder.h"

#include <strings.h>

#include <vector>

#include "platform/fs.h"
#include "platform/paths.h"
#include "text/messages.h"

namespace brisalto::app {

bool IsOldOutputName(const std::string& name) {
  // Only the last dot counts: "a.vob" matches, "a.vob.txt" does not.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const char* ext = name.c_str() + dot;
  return strcasecmp(ext, ".VOB") == 0 || strcasecmp(ext, ".IFO") == 0 ||
         strcasecmp(ext, ".BUP") == 0;
}

bool IsOldOutputOf(const std::string& file, const std::string& output_folder) {
  return platform::IsListedIn(file, output_folder, IsOldOutputName);
}

std::string InputAmongOldOutput(const std::vector<std::string>& inputs,
                                const std::string& output_folder) {
  for (const std::string& input : inputs)
    if (IsOldOutputOf(input, output_folder)) return input;
  return {};
}

Prepare PrepareOutputFolder(const std::string& output_folder, platform::Prompter& prompter) {
  using text::Msg;
  std::vector<platform::DirEntry> entries;
  platform::ListFolder(output_folder, "*.*", platform::kListAll, entries);
  bool any = false;
  for (const auto& e : entries) any = any || IsOldOutputName(e.name);
  if (!any) return Prepare::Continue;

  if (!prompter.Ask(std::string(text::Text(Msg::DeleteOldOutputQuestion, prompter.language()))))
    return Prepare::Stop;

  // Read again after the answer, as the folder may have changed while the question was open.
  platform::ListFolder(output_folder, "*.*", platform::kListAll, entries);
  // The listing holds all names, so without this filter unrelated files would be handed over for
  // deletion too.
  std::erase_if(entries, [](const platform::DirEntry& e) { return !IsOldOutputName(e.name); });
  return platform::DeleteListedFiles(output_folder, entries, prompter) ? Prepare::Continue
                                                                       : Prepare::Stop;
}

}  // namespace brisalto::app
