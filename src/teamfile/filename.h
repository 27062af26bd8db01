// Where a typed team file stem lives on disk. Team files come from DOS,
// where names carry no case: the stem is used as typed, and an existing file
// whose name differs only in case is the file meant.
#pragma once

#include <string>

// stem + ".OVS", with its final component replaced by the name of an
// existing entry of that directory that matches it without regard to case.
std::string TeamFilePath(const std::string& stem);
