// The name of a run's field definition (.DEF) file.
#ifndef FOLIOSET_CORE_DEF_FILE_NAME_H_
#define FOLIOSET_CORE_DEF_FILE_NAME_H_

#include <string>
#include <string_view>

#include "core/settings.h"

namespace folioset {

// drive + directory + base name + ".DEF": the drive is the first two
// characters when the second is ":", the directory runs to the last "\" or
// "/", the base name to the first "." of what remains.
std::string defaultDefName(std::string_view inputName);

// The path the .DEF file is written to. The default name is made from the
// input name as the user typed it (".def" when the typed name is in small
// letters); a /DEF= name is taken as typed. A file that already exists
// under that name in another case is the one replaced.
std::string defFilePath(const Settings& settings);

}  // namespace folioset

#endif  // FOLIOSET_CORE_DEF_FILE_NAME_H_
