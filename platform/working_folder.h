// The process's current folder, which every relative path counts from.
#pragma once

#include <string>

namespace platform {

// Makes dir the current folder of the process, so that every relative path
// from here on counts from it (a relative dir counts from the folder
// current before). False, with the reason ("No such file or directory",
// "Not a directory", "Permission denied") in *why, when it cannot be
// entered; the current folder is then as it was.
bool EnterFolder(const std::string& dir, std::string* why);

}  // namespace platform
