// The program's run: title screen, then the browser and the player editor
// by turns until the browser is left with Escape, then the farewell.
#include <string>

#include "console/console.h"
#include "screens/screens.h"
#include "shell/shell.h"

const char* FarewellLine(int i) {
  static const std::string lines[3] = {
      std::string(53, '-'),
      std::string("ovsedit " OVS_VERSION " - Ovalstar team and player editor - ") + kAuthorMail,
      "Thank you for using ovsedit.",
  };
  return (i >= 0 && i < 3) ? lines[i].c_str() : "";
}

int RunProgram(const std::string& notice, bool read_only) {
  ClearScreen();
  con::delay(250);
  TitleScreen();
  Session session;
  session.notice = notice;
  session.read_only = read_only;
  while (TeamBrowser(session) != kQuit) PlayerEditor(session);
  ClearScreen();
  con::textcolor(7);
  con::cprintf("%s\r\n\n", FarewellLine(0));
  con::cprintf("%s\r\n", FarewellLine(1));
  con::cprintf("%s\r\n", FarewellLine(2));
  con::setcursor(2);
  return 0;
}
