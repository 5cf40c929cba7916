/*
 * Sets the shared form for changing saved notes to the debit kind, and opens it on a given note.
 */
#include "settlements/ModifyDebitNote.h"

vui::FormRef<TModifyDebitNote> ModifyDebitNote;

TModifyDebitNote::TModifyDebitNote(QWidget* parent) : settlements::NoteChangeForm(settlements::NoteKind::Debit, parent)
{
    setObjectName(QStringLiteral("ModifyDebitNote"));
}

TModifyDebitNote* openDebitNote(const QString& docno, const QString& currency, int places)
{
    auto* f = new TModifyDebitNote();
    ModifyDebitNote = f;
    // Shown before loading, because FormShow chooses the local currency and would replace the
    // note's.
    f->showEmbedded();
    f->openFromStatement(docno, currency, places);
    return f;
}
