#pragma once

#include "core/NoteState.h"

class TForm1;
class TForm2;
class TForm3;

// The three windows of the run, set as each is created and cleared as it is destroyed, and the
// state they share. Handlers reach the other windows' components through these.
extern TForm1 *Form1;
extern TForm2 *Form2;
extern TForm3 *Form3;
extern NoteState note;
