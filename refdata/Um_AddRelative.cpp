/*
 * Fixes the code list form to the kinship list by passing object name, title and captions;
 * behaviour stays in the base class.
 */
#include "refdata/Um_AddRelative.h"

vui::FormRef<TUm_AddRelative> Um_AddRelative;

TUm_AddRelative::TUm_AddRelative(QWidget* parent)
    : UmCodeListForm(parent, QStringLiteral("Um_AddRelative"), QStringLiteral("اضافة صلة القرابة"), pilgrimage::List::Kinships,
                     QStringLiteral("صلة القرابة"), QStringLiteral("صلة القرابة"))
{
}

TUm_AddRelative::~TUm_AddRelative() = default;
