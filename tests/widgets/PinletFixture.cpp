// SPDX-License-Identifier: MIT
// Built once into the widget tests' fixture library, with the fixture's meta-object code, rather
// than again in each test program.
#include "PinletFixture.h"

void ShownNoteTest::openNote()
{
    m_windows = std::make_unique<PinletWindows>();
    QVERIFY(m_windows->showFirstTime());
}

void ShownNoteTest::init()
{
    openNote();
}

void ShownNoteTest::cleanup()
{
    m_windows.reset();
}
