#include "console/console.h"
#include "screens/screens.h"

// The text colour is left alone: callers set their own before drawing.
void ClearScreen() {
  con::textbackground(0);
  con::clrscr();
}
