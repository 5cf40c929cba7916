// The filters the per-airline reports share: the kind of ticket (electronic
// documents begin with "2", paper ones with "4", paper tickets external or
// internal by their segment row's type) and the staff signs (every sign,
// only the ticked ones, or every one but the ticked ones). Each adds its
// condition to a statement over a service `a` and its segment row `b`, the
// ticked signs as bound values, never as text of the statement.
#pragma once

#include "shell/core/Context.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vdb {
class Query;
}

namespace reports {

enum class TicketKind {
    Any,            // no choice: every kind
    Electronic,     // "الكترونية": documents beginning with "2"
    Paper,          // "ورقية": documents beginning with "4"
    PaperExternal,  // "خارجية": paper, segment type 0
    PaperInternal,  // "داخلية": paper, segment type 1
};

// The heading a print gives the kind ("تذاكر الكترونية فقط"...; empty for Any).
QString kindHeading(TicketKind kind);
// Adds the kind's condition (" AND a.docno LIKE ..." and the segment type)
// as a line of `q`.
void addKindClause(vdb::Query& q, TicketKind kind);

enum class StaffChoice {
    AllSigns,      // "مبيعات كل التوقيعات"
    OnlyTicked,    // "مبيعات توقيعات محددة"
    AllButTicked,  // "مبيعات بدون توقيعات محددة"
};

struct StaffFilter {
    StaffChoice choice = StaffChoice::AllSigns;
    QStringList signs;  // the ticked signs, as the staff list holds them

    // A choice of signs with none ticked: there is nothing to filter on.
    bool wantsSigns() const { return choice != StaffChoice::AllSigns && signs.isEmpty(); }
};

// What a report answers a choice of signs with none ticked.
QString signsRefusal();
// Adds the staff condition as a line of `q`: each ticked sign a parameter
// of its own, so a sign with a quote in it is matched as it is.
void addStaffClause(vdb::Query& q, const StaffFilter& staff);

// The staff signs to tick: every issuing staff member's sign, in upper
// case, in the order the staff table gives them.
QStringList staffSigns(const core::Context& ctx);
// A sign as the check-list shows it: in single quotes, a quote inside doubled.
QString quotedSign(const QString& sign);

} // namespace reports
