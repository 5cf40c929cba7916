// The outputs of the installation-172 customer statement: its prints, its
// workbook, its PDF and its mail, each over what the last Show left.
#include "statements/Comp_RepPelmar.h"

#include <QPushButton>

void TComp_RepPelmar::makeOutputs() {}

void TComp_RepPelmar::printArabic() {}
void TComp_RepPelmar::printEnglish() {}
void TComp_RepPelmar::printByRegistration() {}
void TComp_RepPelmar::printReport() {}
void TComp_RepPelmar::exportSheet() {}
void TComp_RepPelmar::savePdf() {}
void TComp_RepPelmar::mailReminder() {}
