/*
 * Sets the shared form for changing saved notes to the credit kind.
 */
#include "settlements/ModifyCreditNote.h"

vui::FormRef<TModifyCreditNote> ModifyCreditNote;

TModifyCreditNote::TModifyCreditNote(QWidget* parent) : settlements::NoteChangeForm(settlements::NoteKind::Credit, parent)
{
    setObjectName(QStringLiteral("ModifyCreditNote"));
}
