// The names a put gives its local files on the handheld.
#ifndef TESSALINK_CORE_PUT_NAMES_H
#define TESSALINK_CORE_PUT_NAMES_H

#include <string>
#include <vector>

namespace core {

// The part of a path after its last '/' or '\'; empty when that part is
// empty, "." or "..". A get stores under it too, when no local file is given.
std::string LastNamePart(const std::string &path);

// Gives each local file its name on the handheld: the given names, or the
// files' own last parts when none are given. Returns what is wrong, or "".
// The multi-file exports skip empty entries and cut at CR, so a file or name
// that is empty or holds a CR would pair the wrong file with a name.
std::string CompleteHandheldNames(const std::vector<std::string> &localFiles,
                                  std::vector<std::string> &handheldNames);

}  // namespace core

#endif
