// SPDX-License-Identifier: MIT
#pragma once

class NoteWindow;
class RescueFiles;

// After the last save of an end that no box can hold up (the session's end, a lost display):
// whatever that save left unsaved is kept in the note's rescue file, and the log says where.
void rescueWhatIsUnsaved(NoteWindow &noteWindow, RescueFiles &rescueFiles);

// At the start, once the note has read its settings file: a rescue file written after that file
// last changed holds what the note could not save last time, which the note does not show. A
// box says where it is and what memo it holds; the note neither takes it nor removes it, as
// only the user can tell which of the two to keep.
void tellOfNewerRescueFiles(NoteWindow &noteWindow, const RescueFiles &rescueFiles);
