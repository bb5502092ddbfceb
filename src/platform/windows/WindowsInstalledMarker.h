// SPDX-License-Identifier: MIT
#pragma once

// The file the Windows setup program (resources/windows/Pinlet.nsi) leaves beside Pinlet.exe, and
// removes with the program: its presence makes the copy an installed one.
inline constexpr char kInstalledMarker[] = "Pinlet.installed";
