// Blinking: while it is switched on, the note turns grey and back every second.
#include "TForm1.h"

#include "MonochromeEffect.h"

void TForm1::Timer2Timer()
{
    MonochromeEffect1->setEnabled(!MonochromeEffect1->isEnabled());
}
