// The disk error reports, word for word as the users of the game know them.
#include "gamedata/diskerror.h"

#include <utility>

// Throws by value and never returns. With no reason given, the DiskError carries an empty one, and
// its report is the phase's text alone.
void DiskFail(DiskPhase phase, std::string reason) { throw DiskError{phase, std::move(reason)}; }

const char* DiskReport(DiskPhase phase) {
  static const char* const read_report =
      "\n\n"
      "An error has occurred during disk access - read phase.\n"
      "This could occur because:\n\n"
      "(1)  This editor is not located in the QUENDRIX 'OVALSTAR' root directory.\n"
      "(2)  There is a problem in reading files from your hard disk.\n"
      "\n\n";
  static const char* const write_report =
      "\n\n"
      "An error has occurred during disk access - write phase.\n"
      "This could occur because:\n\n"
      "(1)  This editor is not located in the QUENDRIX 'OVALSTAR' root directory.\n"
      "(2)  There is a problem in writing files to your hard disk\n"
      "(3)  Your hard disk is full ( This editor requires 800K of hard disk space ).\n"
      "\n\n";
  // Both texts are string literals, so the pointer stays good for the whole run and nobody frees
  // it.
  return phase == DiskPhase::Read ? read_report : write_report;
}

std::string DiskReport(const DiskError& e) {
  std::string text = DiskReport(e.phase);
  // The phase's text ends with its own line breaks, so the reason starts a fresh line, and the
  // added break closes it.
  if (!e.reason.empty()) text += e.reason + "\n";
  return text;
}
