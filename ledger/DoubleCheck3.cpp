/*
 * Builds a window with two of the checks that TDoubleCheck4 also offers, services against the
 * customer ledger and against the vendor ledger; the period, the run and the path of the last log
 * come from CheckForm, whose constructor makes the date boxes before layOut() places them.
 */
#include "ledger/DoubleCheck3.h"

#include "ledger/ReportForms.h"
#include "platform/ui/Guard.h"

#include <QPushButton>

vui::FormRef<TDoubleCheck3> DoubleCheck3;

TDoubleCheck3::TDoubleCheck3(QWidget* parent) : dcheckui::CheckForm(parent)
{
    setObjectName(QStringLiteral("DoubleCheck3"));
    setWindowTitle(QStringLiteral("Double Check"));
    BitBtn1 = reportui::button(this, "BitBtn1", dcheckui::caption(dcheck::Check::ServicesToCustomerLedger));
    BitBtn5 = reportui::button(this, "BitBtn5", dcheckui::caption(dcheck::Check::ServicesToVendorLedger));
    BitBtn3 = reportui::button(this, "BitBtn3", QStringLiteral("خروج"));
    layOut({BitBtn1, BitBtn5, BitBtn3});
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
}

TDoubleCheck3::~TDoubleCheck3() = default;
