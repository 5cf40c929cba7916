/*
 * Sets the shared note-issue form to the credit kind; NoteIssueForm does the work.
 */
#include "settlements/CreditNote.h"

vui::FormRef<TCreditNote> CreditNote;

TCreditNote::TCreditNote(QWidget* parent) : settlements::NoteIssueForm(settlements::NoteKind::Credit, parent)
{
    setObjectName(QStringLiteral("CreditNote"));
}
