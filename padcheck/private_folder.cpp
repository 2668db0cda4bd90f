/*
 * Places the run folder in whatever folder FindPrivateFolder gives.
 */
#include "padcheck/private_folder.h"

#include "files/temp_folder.h"

namespace quilvern {

PrivateFolder::PrivateFolder() : run_(FindPrivateFolder()) {}

}  // namespace quilvern
