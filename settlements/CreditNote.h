// TCreditNote: a new credit note to a customer, a vendor or a cash or bank account (its opening balance).
#pragma once

#include "settlements/NoteFormParts.h"

class TCreditNote : public settlements::NoteIssueForm {
    Q_OBJECT
public:
    explicit TCreditNote(QWidget* parent = nullptr);
};

extern vui::FormRef<TCreditNote> CreditNote;
