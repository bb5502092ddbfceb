// SPDX-License-Identifier: MIT
#pragma once

#include "core/NoteState.h"

class TForm1;
class TForm2;
class TForm3;

// The three windows of the run and the state they share. The note and its settings window are
// created together at the start and live until the program ends, so a handler may always reach
// the other's components through these; the about window is made when it is first opened, and
// Form3 is null till then (each is set as it is created and cleared as it is destroyed).
//
// The windows, their components, handlers and shared state keep the names the program has always
// given them (`Edit1`, `iniYomu`, `pmSaisyouka`, ...): the table under "Names" in
// docs/developer-guide.md says what each one is.
extern TForm1 *Form1;
extern TForm2 *Form2;
extern TForm3 *Form3;
extern NoteState note;

// Makes `slot` (Form1, Form2 or Form3) name its window from the window's creation to its
// destruction; a member of each window.
template <typename Window> class FormSlot
{
public:
    FormSlot(Window *&slot, Window *window) : m_slot(slot), m_window(window) { m_slot = window; }
    ~FormSlot()
    {
        if (m_slot == m_window)
            m_slot = nullptr;
    }
    FormSlot(const FormSlot &) = delete;
    FormSlot &operator=(const FormSlot &) = delete;

private:
    Window *&m_slot;
    Window *m_window;
};
