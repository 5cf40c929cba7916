/*
 * Fixes the code list form to the nationality list, passing object name, title and captions;
 * behaviour stays in the base class.
 */
#include "refdata/Um_AddNation.h"

vui::FormRef<TUm_AddNation> Um_AddNation;

TUm_AddNation::TUm_AddNation(QWidget* parent)
    : UmCodeListForm(parent, QStringLiteral("Um_AddNation"), QStringLiteral("اضافة جنسية"), pilgrimage::List::Nations,
                     QStringLiteral("الجنسية"), QStringLiteral("الجنسية"))
{
}

TUm_AddNation::~TUm_AddNation() = default;
