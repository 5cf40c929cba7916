/*
 * Sets the shared note-issue form to the debit kind; NoteIssueForm does the work.
 */
#include "settlements/DebitNote.h"

vui::FormRef<TDebitNote> DebitNote;

TDebitNote::TDebitNote(QWidget* parent) : settlements::NoteIssueForm(settlements::NoteKind::Debit, parent)
{
    setObjectName(QStringLiteral("DebitNote"));
}
