// TDebitNote: a new debit note to a customer or a vendor.
#pragma once

#include "settlements/NoteFormParts.h"

class TDebitNote : public settlements::NoteIssueForm {
    Q_OBJECT
public:
    explicit TDebitNote(QWidget* parent = nullptr);
};

extern vui::FormRef<TDebitNote> DebitNote;
