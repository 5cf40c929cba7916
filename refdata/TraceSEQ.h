// The audit rows of one business operation, opened by the lists of other
// forms on the operation serial of one of their rows.
#pragma once

#include "platform/ui/Form.h"

namespace vui {
class Grid;
}

class TTraceSEQ : public vui::Form {
    Q_OBJECT
public:
    explicit TTraceSEQ(QWidget* parent = nullptr);
    ~TTraceSEQ() override;

    vui::Grid* DBGrid1;

    // Lists the rows written under that operation serial; 0 (no operation)
    // leaves the list as it is.
    void DisplaySEQ(qint64 Seqsn);

    // What an opener does on its current row: nothing for a serial of 0,
    // else makes the form (owned by `owner`, shown in the main window),
    // stores it in TraceSEQ, lists the operation and shows it.
    static TTraceSEQ* openFor(QWidget* owner, qint64 Seqsn);
};

extern vui::FormRef<TTraceSEQ> TraceSEQ;
