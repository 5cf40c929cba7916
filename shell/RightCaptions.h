// The operator's rights by their columns of `userights` (A1 to A89): the
// caption the rights form shows beside each right's box, by which every
// command greyed for want of that right names it.
#pragma once

#include <QString>

// The caption of the right of `column` (1 to 89) as its box shows it; empty
// for any other column.
QString RightBoxCaption(int column);
// The same without the blanks around it: the words that name the right
// wherever it is missing.
QString RightCaption(int column);
