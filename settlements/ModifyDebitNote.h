// TModifyDebitNote: a saved debit note loaded by its number, modified, cancelled or printed again; also opened on a debit-note line of the customer statement.
#pragma once

#include "settlements/NoteFormParts.h"

class TModifyDebitNote : public settlements::NoteChangeForm {
    Q_OBJECT
public:
    explicit TModifyDebitNote(QWidget* parent = nullptr);
};

extern vui::FormRef<TModifyDebitNote> ModifyDebitNote;

// Opens the debit-note modification on the note of a statement line: its
// document number (the note number in six digits), the line's currency and
// the statement's decimals; the form is shown already loaded. A statement
// below this folder reaches the same through the form table:
//     auto* f = createForm("TModifyDebitNote"); f->showEmbedded();
//     QMetaObject::invokeMethod(f, "openFromStatement", Q_ARG(QString, docno),
//                               Q_ARG(QString, currency), Q_ARG(int, places));
TModifyDebitNote* openDebitNote(const QString& docno, const QString& currency, int places);
