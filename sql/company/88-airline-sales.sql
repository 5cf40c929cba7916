-- The per-airline sales reports read one vendor's services of one currency
-- over a period, by status, ticket kind and staff sign. This index holds
-- every column of the service that their sums read, so the summary goes
-- through the vendor's services of the currency in date order from the
-- index alone, with one look-up each in the taxes (ix_foretax_sums) and the
-- segments (ix_foredetails_tktype). Every statement may run again.
CREATE INDEX IF NOT EXISTS ix_foreigntrans_airline_sales
  ON foreigntrans (vendglaccno, xcurr, xdate, status, docno, usersign, vdiscount);
CREATE INDEX IF NOT EXISTS ix_foredetails_tktype ON foredetails (usn, tktype);
CREATE INDEX IF NOT EXISTS ix_foretax_sums ON foretax (usn, Fare, wv, yq, yr, cp, penalty, libya, xt);
