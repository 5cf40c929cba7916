// TModifyCreditNote: a saved credit note loaded by its number, modified, cancelled or printed again.
#pragma once

#include "settlements/NoteFormParts.h"

class TModifyCreditNote : public settlements::NoteChangeForm {
    Q_OBJECT
public:
    explicit TModifyCreditNote(QWidget* parent = nullptr);
};

extern vui::FormRef<TModifyCreditNote> ModifyCreditNote;
