// The seasonal decomposition command: three series files from the current series, which stays.
#pragma once

namespace quilmor {

// 8023: asks "Periodo" (proposing the radial period), "Metodo (C = classica, S = STL)" and, for
// STL, "Finestra stagionale (P = periodica)"; a cancelled question ends it silently, an answer
// that cannot be taken with its warning (caption " "). Writes NAME_TREND.DAT, NAME_STAG.DAT and
// NAME_RES.DAT into the current folder, NAME being the current series' file name without its
// extension, after the replace question for each that exists (a no writes none of them); the
// three are written whole or not at all, then join the selection list. The result's keys are
// kept for `print decomposition`. The current series, its view and its arrays are left as they
// were. Answers false.
bool decomposition_command();

} // namespace quilmor
