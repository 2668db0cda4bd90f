#pragma once
#include <string>

// A name from the PAD file may only be used as a file name when it is not
// empty, ".", "..", and holds no path separator and no NUL.
bool IsSafeUpdateFileName(const std::string& name);

// Copies tempFolder + fileName to saveFolder + "/" + fileName, replacing a
// file already there; the temporary copy is kept. Streams, never loads the
// file whole. False on any failure.
bool CopyUpdateFile(const std::string& tempFolder, const std::string& saveFolder, const std::string& fileName);
